#pragma once
// The metadata of a picture file of any format we read: HEIF files through libheif's blocks,
// the others (JPEG, TIFF, PNG, WebP) through the metadata library.

#include "jpeg_metadata.h"

#include <cstddef>
#include <cstdint>

TPhotoMetadata SourceMetadata(const std::uint8_t* Data, std::size_t Size);
