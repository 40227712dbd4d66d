#pragma once
// Camera-like JPEGs for the metadata tests: EXIF with GPS, a maker note and a thumbnail,
// XMP, IPTC and an ICC profile, written with the metadata library; and what the exiv2
// command reads back from a JPEG.

#include "bitmap32.h"

#include <cstdint>
#include <array>
#include <map>
#include <string>
#include <vector>

// Pixels encoded at Quality, carrying the full set of metadata; Orientation is the EXIF
// (and XMP) orientation the camera wrote.
std::vector<std::uint8_t> SamplePhoto(const TBitmap32& Pixels, int Quality, int Orientation);

// The sample's ICC profile, as it is embedded.
std::vector<std::uint8_t> SampleIccProfile();

// Every field `exiv2 -pa` lists for Jpeg, by key, each line as printed.
std::multimap<std::string, std::string> ExivFields(const std::vector<std::uint8_t>& Jpeg);

// The ICC profile embedded in Jpeg, empty when none.
std::vector<std::uint8_t> EmbeddedIccProfile(const std::vector<std::uint8_t>& Jpeg);

// The quantisation tables of a JPEG in natural order, transposed when asked (as a turn that
// swaps rows and columns turns them).
using TQuantTables = std::vector<std::array<unsigned, 64>>;
TQuantTables QuantTables(const std::vector<std::uint8_t>& Jpeg, bool Transposed = false);
