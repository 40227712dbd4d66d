#pragma once
// The parts of a photo's metadata as the metadata library holds them, for the code in this
// folder that reads or writes them.

#include "jpeg_metadata.h"

#include <exiv2/exiv2.hpp>

struct TPhotoMetadata::TParts {
    Exiv2::ExifData Exif;
    Exiv2::XmpData Xmp;
    Exiv2::IptcData Iptc;
    std::vector<Exiv2::byte> Icc;
};
