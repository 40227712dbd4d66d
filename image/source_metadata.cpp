/*
 * Reads HEIF data through its Exif, XMP and ICC blocks, and any other data directly through
 * FromData.
 */
#include "source_metadata.h"

#include "heif_io.h"

TPhotoMetadata SourceMetadata(const std::uint8_t* Data, std::size_t Size) {
    if (!HoldsHeifData(Data, Size)) return TPhotoMetadata::FromData(Data, Size);
    const THeifMetadata blocks = ReadHeifMetadata(Data, Size);
    return TPhotoMetadata::FromBlocks(blocks.Exif, blocks.Xmp, blocks.Icc);
}
