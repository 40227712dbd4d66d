#pragma once
// HEIF pictures (HEIC, coded with HEVC, and AVIF, coded with AV1) through libheif: the file's
// primary image, stood upright by the file's own rotation and mirroring, and the metadata
// blocks it carries.

#include "bitmap32.h"
#include "jpeg_io.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whether Data begins as a HEIF file does (an ISO base media "ftyp" box of a HEIF brand).
bool HoldsHeifData(const std::uint8_t* Data, std::size_t Size);

// "AVIF" for AV1 pictures, "HEIC" for the others: the name the messages give the format.
std::string HeifFormatName(const std::uint8_t* Data, std::size_t Size);

// Decodes the primary image into an opaque bitmap, transparent parts laid on white.
// Throws EImageError with libheif's reason; a picture whose coding this system has no
// decoder for gets a message naming the format and the missing decoder.
TBitmap32 DecodeHeif(const std::uint8_t* Data, std::size_t Size, const std::string& FileName,
                     const TDecodeLimits& Limits = {});
TBitmap32 ReadHeifFile(const std::string& FileName, const TDecodeLimits& Limits = {});

// The metadata of the primary image as stored: EXIF as a TIFF structure (the offset word
// before it taken off), the XMP packet and the ICC colour profile. Empty parts where the file
// has none or they cannot be read; nothing here throws.
struct THeifMetadata {
    std::vector<std::uint8_t> Exif, Xmp, Icc;
};
THeifMetadata ReadHeifMetadata(const std::uint8_t* Data, std::size_t Size);
