#pragma once
// A photo's metadata (EXIF with all its directories, GPS and maker notes, XMP, IPTC and
// the ICC colour profile), carried from the file a picture came from into the JPEG we
// write from its pixels. Fields the edit made false are corrected on the way: the
// orientation becomes 1 (our pixels always stand upright), pixel dimensions follow the new
// size, and the EXIF thumbnail of the old pixels is left out.
//
// Nothing here throws: metadata that cannot be read or written is left out, and the photo
// is still saved.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TPhotoMetadata {
public:
    // No metadata: what scanned and new images carry.
    TPhotoMetadata() = default;
    // The metadata of a picture file's contents, any format the metadata library reads. Of a
    // JPEG the header is enough (the start of the file up to its image data).
    static TPhotoMetadata FromData(const std::uint8_t* Data, std::size_t Size);

    // Metadata given as loose blocks, as other containers than JPEG store them: EXIF as a TIFF
    // structure, an XMP packet, an ICC profile (each may be empty).
    static TPhotoMetadata FromBlocks(const std::vector<std::uint8_t>& Exif, const std::vector<std::uint8_t>& Xmp,
                                     const std::vector<std::uint8_t>& Icc);

    bool Empty() const { return FParts == nullptr; }

    // Jpeg (a complete JPEG file) with this metadata in place of its own, corrected for
    // pixels of Width x Height. A part that cannot be written is left out; when none can,
    // Jpeg comes back as it was.
    std::vector<std::uint8_t> AddTo(std::vector<std::uint8_t> Jpeg, int Width, int Height) const;

    // The parts as the metadata library holds them (metadata_parts.h); null when Empty.
    struct TParts;
    const TParts* Parts() const { return FParts.get(); }

private:
    std::shared_ptr<const TParts> FParts;
};
