/*
 * Builds the JPEG bytes to save for an edited picture and writes them to disk. The data is either
 * the source's compressed data turned without loss or a fresh encoding of the bitmap, with the
 * source's metadata added in both cases. WritePhotoJpeg reads the source file, calls
 * EncodePhotoJpeg, then replaces the target.
 */
#include "photo_writer.h"

#include "file_io.h"
#include "jpeg_io.h"
#include "jpeg_metadata.h"
#include "lossless_transform.h"
#include "source_metadata.h"

#include <exception>

std::vector<std::uint8_t> EncodePhotoJpeg(const TBitmap32& Bitmap, int Quality, const std::vector<std::uint8_t>& Source,
                                          const std::optional<std::vector<TEditKind>>& Turns) {
    std::optional<std::vector<std::uint8_t>> turned;
    // The lossless turn is tried only with Turns and a non-empty source; when it returns nothing,
    // the bitmap is encoded instead.
    if (Turns && !Source.empty())
        turned = TurnJpegLosslessly(Source.data(), Source.size(), *Turns, Bitmap.Width(), Bitmap.Height());
    std::vector<std::uint8_t> jpeg = turned ? std::move(*turned) : EncodeJpeg(Bitmap, Quality);
    // The bitmap's width and height are passed, so the metadata matches whichever path produced
    // the data.
    return SourceMetadata(Source.data(), Source.size()).AddTo(std::move(jpeg), Bitmap.Width(), Bitmap.Height());
}

std::uint64_t WritePhotoJpeg(const TBitmap32& Bitmap, const std::string& Target, int Quality,
                             const std::string& SourceFile, const std::optional<std::vector<TEditKind>>& Turns) {
    std::vector<std::uint8_t> source;
    if (!SourceFile.empty()) {
        try {
            source = ReadWholeFile(SourceFile);
        } catch (const std::exception&) {
            // gone or unreadable: the picture is still saved, without metadata
        }
    }
    const std::vector<std::uint8_t> jpeg = EncodePhotoJpeg(Bitmap, Quality, source, Turns);
    ReplaceFile(Target, jpeg.data(), jpeg.size());
    // The returned size is the byte count of the encoded data.
    return jpeg.size();
}
