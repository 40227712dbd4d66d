/*
 * Builds a 256-entry tone table from levels and slider values in single precision, tells whether a
 * table equals the all-zero-slider one, and applies a table to a bitmap in row bands.
 */
#include "tone.h"

#include "parallel_rows.h"

#include <algorithm>
#include <cmath>
#include <vector>

void BuildToneTable(int Brightness, int Contrast, int Gamma, std::uint8_t OutHigh, std::uint8_t OutLow,
                    std::uint8_t InHigh, std::uint8_t InMid, std::uint8_t InLow, TToneTable& Table)
{
    // Every intermediate is a float on purpose: the table must match the one
    // users have always got, tie for tie.
    const float b = float(Brightness) / 100.0f;
    const float c = float(Contrast) / 100.0f;
    // The gamma slider becomes a power of ten: 100 gives an exponent of about 3.16, and -100 about
    // 0.316.
    const float gammaExponent = float(Gamma) / 200.0f;
    const float g = float(std::pow(10.0, double(gammaExponent)));
    const float lo = float(InLow) / 255.0f, mid = float(InMid) / 255.0f, hi = float(InHigh) / 255.0f;
    const float olo = float(OutLow) / 255.0f, ohi = float(OutHigh) / 255.0f;

    for (int i = 0; i < 256; ++i) {
        const float x = float(i) / 255.0f;
        float r;
        // Inputs below InLow or above InHigh map straight to 0 or 1, skipping contrast, brightness
        // and the OutLow..OutHigh limit.
        if (x < lo) {
            r = 0.0f;
        } else if (x > hi) {
            r = 1.0f;
        } else {
            float t;
            if (x < mid) {
                // Halving maps lo..mid to t 0..0.5. With the default levels (lo 0, mid 127), x =
                // 63/255 gives t = 0.248.
                const float half = (x - lo) / 2.0f;
                t = half / (mid - lo);
            } else if (hi > mid) {
                const float half = (x - mid) / 2.0f;
                const float part = half / (hi - mid);
                t = part + 0.5f;
            } else {
                t = 1.0f;  // x is both the middle and the top level
            }
            const float v = t == 0.0f ? 0.0f : float(std::pow(double(t), double(g)));
            const float centred = v - 0.5f;
            // Contrast scales the distance from 0.5: c = 0.5 stretches 0.7 to 0.8.
            const float stretched = (1.0f + c) * centred;
            r = stretched + 0.5f;
            r = r + b;
            r = std::clamp(r, olo, ohi);
        }
        const float scaled = r * 255.0f;
        // nearbyint uses the current rounding mode, round-to-nearest-even by default, so 127.5
        // gives 128.
        Table[i] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(scaled), 0.0f, 255.0f));
    }
}

bool IsNeutralToneTable(const TToneTable& Table)
{
    TToneTable neutral;
    // The neutral table uses mid level 127 rather than 127.5, which is why it is not quite the
    // identity.
    BuildToneTable(0, 0, 0, neutral);
    return Table == neutral;
}

void ApplyToneTable(TBitmap32& Dest, const TBitmap32& Source, const TToneTable& Table)
{
    // Green and blue are looked up together in one 64K table: half the
    // lookups of three separate ones, same values.
    std::vector<std::uint16_t> greenBlue(65536);
    // The index holds green in the high byte and blue in the low byte: 0x3A7F gives Table[0x3A] <<
    // 8 | Table[0x7F].
    for (unsigned gb = 0; gb < 65536; ++gb)
        greenBlue[gb] = std::uint16_t((Table[gb >> 8] << 8) | Table[gb & 0xFF]);
    std::array<TColor32, 256> red;
    for (unsigned r = 0; r < 256; ++r)
        red[r] = 0xFF000000u | (TColor32(Table[r]) << 16);

    Dest.SetSize(Source.Width(), Source.Height());
    const TColor32* in = Source.Bits();
    TColor32* out = Dest.Bits();
    const int width = Source.Width();
    // Each band covers rows firstRow to endRow - 1, addressed by flat index row × width.
    ForEachRowBand(Source.Height(), Source.PixelCount(), [&](int firstRow, int endRow) {
        const std::size_t end = std::size_t(endRow) * std::size_t(width);
        for (std::size_t i = std::size_t(firstRow) * std::size_t(width); i < end; ++i) {
            const TColor32 p = in[i];
            // Each output pixel depends only on the input pixel at the same index.
            out[i] = red[(p >> 16) & 0xFF] | greenBlue[p & 0xFFFF];
        }
    });
}
