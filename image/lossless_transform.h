#pragma once
// Quarter turns and flips of a JPEG made on its compressed blocks (DCT coefficients), never
// decoding them, so the turned file loses nothing of the original's quality.

#include "edit_history.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// One of the eight ways to place a picture by quarter turns and flips, as the matrix that
// maps a pixel's place (x to the right, y downwards, from the centre) to its new place.
struct TQuarterTurn {
    int XX = 1, XY = 0, YX = 0, YY = 1;  // x' = XX*x + XY*y, y' = YX*x + YY*y
    bool operator==(const TQuarterTurn&) const = default;
};

// The turn that stands a picture stored with this EXIF orientation (1..8) upright.
TQuarterTurn TurnOfOrientation(int Orientation);
// The turn a lossless edit makes (the identity for any other edit).
TQuarterTurn TurnOfEdit(TEditKind Kind);
// First, then Second.
TQuarterTurn ThenTurn(TQuarterTurn First, TQuarterTurn Second);

// The JPEG file Data stood upright by its EXIF orientation and then turned by Steps, with
// no metadata of its own. Nothing when that cannot be done without loss (the picture's size
// is not a whole number of its coding blocks, MCUs, in a direction that moves), when the
// data are damaged, or when the result would not be Width x Height pixels (the file is not
// the one the caller's pixels came from).
std::optional<std::vector<std::uint8_t>> TurnJpegLosslessly(const std::uint8_t* Data, std::size_t Size,
                                                            const std::vector<TEditKind>& Steps, int Width,
                                                            int Height);
