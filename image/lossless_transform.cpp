/*
 * Expresses the EXIF orientation and the user's quarter turns and flips as 2x2 matrices, chains
 * them into one placement, and has TurboJPEG perform that placement on the compressed data.
 * TurnJpegLosslessly looks the combined matrix up in kTurboOperations to get TurboJPEG's operation
 * number.
 */
#include "lossless_transform.h"

#include "jpeg_io.h"

#include <turbojpeg.h>

#include <array>
#include <exception>
#include <memory>

namespace {

constexpr TQuarterTurn kNone{1, 0, 0, 1};
constexpr TQuarterTurn kFlipHorizontal{-1, 0, 0, 1};
constexpr TQuarterTurn kFlipVertical{1, 0, 0, -1};
constexpr TQuarterTurn kHalf{-1, 0, 0, -1};
constexpr TQuarterTurn kTranspose{0, 1, 1, 0};
constexpr TQuarterTurn kRight{0, -1, 1, 0};  // clockwise: the top goes to the right
constexpr TQuarterTurn kTransverse{0, -1, -1, 0};
constexpr TQuarterTurn kLeft{0, 1, -1, 0};

// TurboJPEG's operations in the order of its TJXOP_ values.
constexpr std::array<TQuarterTurn, TJ_NUMXOP> kTurboOperations = {kNone,      kFlipHorizontal, kFlipVertical, kTranspose,
                                                                   kTransverse, kRight,          kHalf,         kLeft};

struct TTurboHandle {
    tjhandle Handle;
    ~TTurboHandle() {
        if (Handle != nullptr) tjDestroy(Handle);
    }
};

}  // namespace

TQuarterTurn TurnOfOrientation(int Orientation) {
    // Each value names where the stored first row and column belong.
    static constexpr std::array<TQuarterTurn, 9> kTurns = {kNone,      kNone,       kFlipHorizontal, kHalf, kFlipVertical,
                                                           kTranspose, kRight, kTransverse,     kLeft};
    // Index 0 is filler so the orientation indexes the table directly, and values outside 1..8
    // leave the picture as it is. Orientation 6 gives kRight: turning the stored picture clockwise
    // stands it upright.
    return Orientation >= 1 && Orientation <= 8 ? kTurns[std::size_t(Orientation)] : kNone;
}

TQuarterTurn TurnOfEdit(TEditKind Kind) {
    switch (Kind) {
    case ekRotateLeft: return kLeft;
    case ekRotateRight: return kRight;
    case ekFlipHorizontal: return kFlipHorizontal;
    case ekFlipVertical: return kFlipVertical;
    default: return kNone;
    }
}

TQuarterTurn ThenTurn(TQuarterTurn First, TQuarterTurn Second) {
    const TQuarterTurn& a = First;
    const TQuarterTurn& b = Second;
    // Computes the product Second x First. kRight then kRight gives XX = 0*0 + (-1)*1 = -1, XY =
    // 0, YX = 0 and YY = 1*(-1) + 0*0 = -1, which is kHalf.
    return {b.XX * a.XX + b.XY * a.YX, b.XX * a.XY + b.XY * a.YY, b.YX * a.XX + b.YY * a.YX, b.YX * a.XY + b.YY * a.YY};
}

std::optional<std::vector<std::uint8_t>> TurnJpegLosslessly(const std::uint8_t* Data, std::size_t Size,
                                                            const std::vector<TEditKind>& Steps, int Width,
                                                            int Height) {
    TQuarterTurn turn;
    try {
        turn = TurnOfOrientation(JpegOrientation(Data, Size));
    } catch (const std::exception&) {
        return std::nullopt;  // not a JPEG we can read
    }
    for (TEditKind step : Steps) {
        // A step that is not lossless ends the attempt before TurboJPEG is used.
        if (!IsLosslessEdit(step)) return std::nullopt;
        turn = ThenTurn(turn, TurnOfEdit(step));
    }
    // The eight constants are every 2x2 matrix with one 1 or -1 in each row and column, and any
    // product of two of them is again one of them, so this search stops inside the table.
    int operation = 0;
    while (kTurboOperations[std::size_t(operation)] != turn) ++operation;

    const TTurboHandle transformer{tjInitTransform()};
    if (transformer.Handle == nullptr) return std::nullopt;
    tjtransform transform{};
    transform.op = operation;
    // Never trims the edge blocks, never copies the old markers (the metadata is written
    // anew, corrected), and a warning about the data is as good as an error.
    transform.options = TJXOPT_PERFECT | TJXOPT_COPYNONE;
    unsigned char* turned = nullptr;
    unsigned long turnedSize = 0;
    const int failed = tjTransform(transformer.Handle, Data, static_cast<unsigned long>(Size), 1, &turned, &turnedSize,
                                   &transform, TJFLAG_STOPONWARNING);
    // Frees TurboJPEG's buffer on every way out, failure included; the result is copied into a
    // vector first.
    const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owner(turned, tjFree);
    if (failed != 0 || turned == nullptr) return std::nullopt;
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    if (tjDecompressHeader3(transformer.Handle, turned, turnedSize, &width, &height, &subsampling, &colourSpace) != 0 ||
        width != Width || height != Height)
        return std::nullopt;
    return std::vector<std::uint8_t>(turned, turned + turnedSize);
}
