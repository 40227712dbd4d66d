/*
 * Decodes HEIF and AVIF pictures from memory through libheif into a TBitmap32 and reads their
 * Exif, XMP and ICC blocks. DecodeHeif picks the format from the data, or from the extension when
 * the data show none, and checks that a decoder for it exists. It then opens the primary image
 * with a side limit derived from the pixel limit, checks the size, decodes to interleaved RGBA and
 * blends each pixel onto white. ReadHeifMetadata opens the same primary image but turns every
 * failure into empty metadata.
 */
#include "heif_io.h"

#include "file_io.h"
#include "image_error.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The longest side libheif may decode (a wide panorama); the pixel count is limited apart.
constexpr int kMaxSide = 32768;

// Lets unique_ptr free libheif objects with libheif's own release functions.
template <class T, void (*Free)(T*)>
struct TFreeWith {
    void operator()(T* p) const { Free(p); }
};
using TContext = std::unique_ptr<heif_context, TFreeWith<heif_context, heif_context_free>>;
using THandle = std::unique_ptr<heif_image_handle, TFreeWith<const heif_image_handle, heif_image_handle_release>>;
using TImage = std::unique_ptr<heif_image, TFreeWith<const heif_image, heif_image_release>>;

// "avis" is the brand of an image sequence; data shorter than 12 bytes are not taken as AVIF, so
// they are named HEIC.
bool IsAvif(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return false;
    const heif_brand2 brand = heif_read_main_brand(data, int(size));
    return brand == heif_fourcc('a', 'v', 'i', 'f') || brand == heif_fourcc('a', 'v', 'i', 's');
}

// The file's primary image, read from memory that the caller keeps alive. Throws
// EImageError with libheif's reason.
struct TPrimaryImage {
    // Handle is declared after Context, so it is destroyed first.
    TContext Context{heif_context_alloc()};
    THandle Handle;
};

void Check(heif_error error, const std::string& what) {
    if (error.code != heif_error_Ok) throw EImageError(what + ": " + error.message);
}

// The data are read without copying, so they must outlive the image. The side limit is set before
// reading, because libheif allocates derived canvases while reading.
void OpenPrimary(TPrimaryImage& image, const std::uint8_t* data, std::size_t size, const std::string& what,
                 int maxSide) {
    if (!image.Context) throw EImageError(what + ": out of memory");
    heif_context_set_maximum_image_size_limit(image.Context.get(), maxSide);
    Check(heif_context_read_from_memory_without_copy(image.Context.get(), data, size, nullptr), what);
    heif_image_handle* handle = nullptr;
    Check(heif_context_get_primary_image_handle(image.Context.get(), &handle), what);
    image.Handle.reset(handle);
}

// Alpha is the blend weight, so a fully transparent pixel comes out white.
TColor32 OnWhite(const std::uint8_t* rgba) {
    const TColor32 white = clWhite32;
    return BlendColor32(white, Color32(rgba[0], rgba[1], rgba[2]), rgba[3]);
}

// The format the data show; the file's extension says it where they show none.
std::string FormatOf(const std::uint8_t* data, std::size_t size, const std::string& fileName) {
    if (HoldsHeifData(data, size)) return HeifFormatName(data, size);
    const std::size_t dot = fileName.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Matching ignores case: "a.AVIF" gives AVIF, while "a.jpg" or a name without a dot gives
    // HEIC.
    return extension == "avif" ? "AVIF" : "HEIC";
}

}  // namespace

bool HoldsHeifData(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 12) return false;
    // A brand that libheif recognises but cannot handle still counts, so the decode step reports
    // the reason.
    const heif_filetype_result type = heif_check_filetype(Data, int(Size));
    return type == heif_filetype_yes_supported || type == heif_filetype_yes_unsupported;
}

std::string HeifFormatName(const std::uint8_t* Data, std::size_t Size) {
    return IsAvif(Data, Size) ? "AVIF" : "HEIC";
}

TBitmap32 DecodeHeif(const std::uint8_t* Data, std::size_t Size, const std::string& FileName,
                     const TDecodeLimits& Limits) {
    const std::string format = FormatOf(Data, Size, FileName);
    const std::string what = "Cannot read " + format + " picture \"" + FileName + "\"";
    const heif_compression_format coding = format == "AVIF" ? heif_compression_AV1 : heif_compression_HEVC;
    // Checked before any parsing, so a missing plugin gets its own message.
    if (!heif_have_decoder_for_format(coding))
        throw EImageError(what + ": this system has no " + (format == "AVIF" ? "AV1" : "HEVC") + " decoder for " +
                          format + " pictures (libheif's decoder plugins are missing)");

    // libheif sizes the canvas of a derived image (an overlay, a grid) from the item's own data,
    // not from the size the handle reports, and allocates it before anything can be checked: its
    // side limit is the only bound. No side is longer than twice the largest square allowed.
    const int sideLimit =
        int(std::min<std::uint64_t>(kMaxSide, 2 * std::uint64_t(std::sqrt(double(Limits.MaxPixels)))));
    // For example, MaxPixels of 100,000,000 gives a square side of 10,000 and a limit of 20,000;
    // for 10^9 the doubled side, 63,244, is capped at 32768.
    TPrimaryImage primary;
    OpenPrimary(primary, Data, Size, what, sideLimit);
    const std::uint64_t pixels = std::uint64_t(heif_image_handle_get_width(primary.Handle.get())) *
                                 std::uint64_t(heif_image_handle_get_height(primary.Handle.get()));
    // A zero-sized image is rejected as well as one that is too large.
    if (pixels == 0 || pixels > Limits.MaxPixels) throw EImageError(what + ": its size is out of range");

    heif_image* decoded = nullptr;
    const heif_error error = heif_decode_image(primary.Handle.get(), &decoded, heif_colorspace_RGB,
                                               heif_chroma_interleaved_RGBA, nullptr);
    // Wrapped before the error is checked, so a decoded image is released when an error is thrown.
    TImage image(decoded);
    if (error.code == heif_error_Unsupported_feature && error.subcode == heif_suberror_Unsupported_codec)
        throw EImageError(what + ": this system has no decoder for the way this " + format + " picture is coded");
    Check(error, what);

    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    // The decoded plane is checked again, because its size can differ from the size the handle
    // reports.
    if (!plane || width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) > Limits.MaxPixels)
        throw EImageError(what + ": the decoder gave no picture");
    TBitmap32 bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by stride, which can be larger than width times 4.
        const std::uint8_t* in = plane + std::size_t(y) * std::size_t(stride);
        TColor32* out = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x, in += 4) out[x] = OnWhite(in);
    }
    return bitmap;
}

TBitmap32 ReadHeifFile(const std::string& FileName, const TDecodeLimits& Limits) {
    const std::vector<std::uint8_t> data = ReadWholeFile(FileName);
    return DecodeHeif(data.data(), data.size(), FileName, Limits);
}

THeifMetadata ReadHeifMetadata(const std::uint8_t* Data, std::size_t Size) {
    THeifMetadata metadata;
    // Any exception leaves whatever was already filled in, or nothing.
    try {
        TPrimaryImage primary;
        OpenPrimary(primary, Data, Size, "metadata", kMaxSide);
        heif_image_handle* handle = primary.Handle.get();
        for (const char* type : {"Exif", "mime"}) {
            heif_item_id id = 0;
            // Only the first block of each type is read.
            if (heif_image_handle_get_list_of_metadata_block_IDs(handle, type, &id, 1) < 1) continue;
            if (std::strcmp(type, "mime") == 0) {
                const char* content = heif_image_handle_get_metadata_content_type(handle, id);
                // Of the mime blocks, only RDF/XML is taken, as XMP.
                if (!content || std::strcmp(content, "application/rdf+xml") != 0) continue;
            }
            std::vector<std::uint8_t> block(heif_image_handle_get_metadata_size(handle, id));
            if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) continue;
            if (std::strcmp(type, "Exif") == 0) {
                // A big-endian count of bytes to skip before the TIFF header comes first.
                if (block.size() < 4) continue;
                const std::uint32_t skip = std::uint32_t(block[0]) << 24 | std::uint32_t(block[1]) << 16 |
                                           std::uint32_t(block[2]) << 8 | block[3];
                // For example, a 10-byte block with skip 6 gives empty Exif; skip 7 is rejected.
                if (skip > block.size() - 4) continue;
                metadata.Exif.assign(block.begin() + 4 + std::ptrdiff_t(skip), block.end());
            } else {
                metadata.Xmp = std::move(block);
            }
        }
        // A size of 0 means the file has no raw profile.
        std::vector<std::uint8_t> icc(heif_image_handle_get_raw_color_profile_size(handle));
        if (!icc.empty() && heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
            metadata.Icc = std::move(icc);
    } catch (const std::exception&) {
        // no primary image: no metadata
    }
    return metadata;
}
