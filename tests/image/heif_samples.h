#pragma once
// HEIC and AVIF pictures for the tests, made with libheif's encoder (which can also store the
// rotation and mirroring a phone records) or with its heif-enc and heif-convert programs.

#include "bitmap32.h"

#include <cstdint>
#include <string>
#include <vector>

struct THeifSample {
    bool Avif = false;
    int Orientation = 1;  // stored as the file's rotation and mirroring, as EXIF numbers them
    bool Alpha = false;   // keep the pixels' alpha
    std::vector<std::uint8_t> Exif;  // a TIFF structure
    std::string Xmp;
    std::vector<std::uint8_t> Icc;
};

std::vector<std::uint8_t> EncodeHeifSample(const TBitmap32& Pixels, const THeifSample& Sample);

// An EXIF TIFF structure holding Orientation and DateTimeOriginal "2024:05:17 14:03:21".
std::vector<std::uint8_t> SampleExifBlock(int Orientation);

// Runs a command line through the shell; true when it exited with 0.
bool RunCommand(const std::string& CommandLine);
