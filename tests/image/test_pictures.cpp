/*
 * Helpers for the image tests: deterministic pictures, a temporary folder that deletes itself, a
 * byte-file writer and a per-channel comparison of two pictures.
 */
#include "test_pictures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <unistd.h>

TBitmap32 NoisePicture(int width, int height, std::uint32_t seed, bool randomAlpha)
{
    // A fixed seed gives the same picture on every run; each 32-bit draw becomes one pixel.
    std::mt19937 random(seed);
    TBitmap32 bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TColor32 p = random();
            // Setting the top byte forces alpha to 255 unless random alpha was asked for.
            bitmap.SetPixel(x, y, randomAlpha ? p : (p | 0xFF000000u));
        }
    return bitmap;
}

TBitmap32 FilledPicture(int width, int height, TColor32 color)
{
    TBitmap32 bitmap(width, height);
    bitmap.Clear(color);
    return bitmap;
}

TScratchFolder::TScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "fotolark-image-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder");
    FPath = pattern;
}

TScratchFolder::~TScratchFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

std::vector<std::string> TScratchFolder::FileNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FPath))
        names.push_back(entry.path().filename().string());
    // The names are sorted so callers can compare lists whatever order the directory returns.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteBytes(const std::string& fileName, const std::vector<std::uint8_t>& data)
{
    std::ofstream out(fileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

int LargestDifference(const TBitmap32& a, const TBitmap32& b) {
    int largest = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const TColor32 p = a.Pixel(x, y), q = b.Pixel(x, y);
            // Only shifts 0, 8 and 16 are compared, so alpha never counts; the loops run over a's
            // size.
            for (int shift : {0, 8, 16})
                largest = std::max(largest, std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)));
        }
    return largest;
}
