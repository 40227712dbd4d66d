/*
 * Builds HEIC or AVIF test files in memory with libheif, and an EXIF block with Exiv2 to put in
 * them. EncodeHeifSample copies a 32-bit bitmap into one interleaved 8-bit RGB or RGBA plane and
 * attaches the optional ICC profile. It then encodes with the HEVC or AV1 encoder and adds EXIF
 * and XMP to the handle that encoding returns. Finally it writes the whole context into a byte
 * vector through AppendTo. Each libheif call goes through Check, so the first failure throws.
 */
#include "heif_samples.h"

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// Turns any libheif failure into std::runtime_error carrying libheif's own message.
void Check(heif_error error) {
    if (error.code != heif_error_Ok) throw std::runtime_error(std::string("libheif: ") + error.message);
}

// Writer callback for heif_context_write: userdata is the vector passed there, and each chunk is
// appended in the order libheif hands it over.
heif_error AppendTo(heif_context*, const void* data, size_t size, void* userdata) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(userdata);
    out->insert(out->end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

std::vector<std::uint8_t> EncodeHeifSample(const TBitmap32& Pixels, const THeifSample& Sample) {
    heif_context* context = heif_context_alloc();
    heif_image* image = nullptr;
    Check(heif_image_create(Pixels.Width(), Pixels.Height(), heif_colorspace_RGB,
                            Sample.Alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image));
    // With interleaved chroma this one plane holds every channel, at 8 bits each.
    Check(heif_image_add_plane(image, heif_channel_interleaved, Pixels.Width(), Pixels.Height(), 8));
    int stride = 0;
    // The stride may be wider than the row's pixel bytes, so each row is found from its own start
    // at y * stride rather than where the last row ended.
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < Pixels.Height(); ++y) {
        std::uint8_t* out = plane + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < Pixels.Width(); ++x) {
            const TColor32 c = Pixels.Pixel(x, y);
            *out++ = std::uint8_t(RedOf(c));
            *out++ = std::uint8_t(GreenOf(c));
            *out++ = std::uint8_t(BlueOf(c));
            // The alpha byte is written only when the plane was created as RGBA; in an RGB plane
            // an extra byte would shift every later pixel.
            if (Sample.Alpha) *out++ = std::uint8_t(AlphaOf(c));
        }
    }
    // "prof" is libheif's type for a raw ICC profile; an empty profile adds nothing.
    if (!Sample.Icc.empty()) Check(heif_image_set_raw_color_profile(image, "prof", Sample.Icc.data(), Sample.Icc.size()));

    heif_encoder* encoder = nullptr;
    Check(heif_context_get_encoder_for_format(context, Sample.Avif ? heif_compression_AV1 : heif_compression_HEVC,
                                              &encoder));
    Check(heif_encoder_set_lossy_quality(encoder, 95));
    heif_encoding_options* options = heif_encoding_options_alloc();
    // The EXIF number 1 to 8 is cast straight to heif_orientation; the pixels stay as given.
    options->image_orientation = heif_orientation(Sample.Orientation);
    heif_image_handle* handle = nullptr;
    Check(heif_context_encode_image(context, image, encoder, options, &handle));
    // The EXIF and XMP need the image handle, so they can only be added after encoding.
    if (!Sample.Exif.empty()) Check(heif_context_add_exif_metadata(context, handle, Sample.Exif.data(), int(Sample.Exif.size())));
    if (!Sample.Xmp.empty()) Check(heif_context_add_XMP_metadata(context, handle, Sample.Xmp.data(), int(Sample.Xmp.size())));

    std::vector<std::uint8_t> file;
    heif_writer writer{1, AppendTo};
    Check(heif_context_write(context, &writer, &file));
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
    return file;
}

// Orientation is stored as a SHORT through the uint16_t cast, and the block is encoded
// little-endian as a bare TIFF structure.
std::vector<std::uint8_t> SampleExifBlock(int Orientation) {
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Fotolark Test Phone";
    exif["Exif.Image.Orientation"] = std::uint16_t(Orientation);
    exif["Exif.Photo.DateTimeOriginal"] = "2024:05:17 14:03:21";
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return {blob.begin(), blob.end()};
}

// std::system returns 0 only when the shell ran the command and it exited with 0; any other status
// counts as failure.
bool RunCommand(const std::string& CommandLine) {
    return std::system(CommandLine.c_str()) == 0;
}
