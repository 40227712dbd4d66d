// libFuzzer entry: any bytes taken as a photo's file must go through what a save does with
// it (decoding, the lossless turn, the metadata copy into a new JPEG) and through the
// reading of its facts without a crash, a leak or unbounded memory; every JPEG written must
// decode again.
#include "image_error.h"
#include "jpeg_io.h"
#include "jpeg_metadata.h"
#include "lossless_transform.h"
#include "photo_facts.h"

#include <cstdlib>

namespace {

// The picture a save writes: decoded from the input where it is a JPEG, else a small one.
TBitmap32 PictureOf(const uint8_t* data, size_t size) {
    TDecodeLimits limits;
    limits.MaxPixels = 1u << 20;
    limits.MaxCodecMemory = 64u << 20;
    try {
        return DecodeJpeg(data, size, limits);
    } catch (const EImageError&) {
        return TBitmap32(8, 8);
    }
}

void ExpectDecodes(const std::vector<uint8_t>& jpeg, const TBitmap32& picture) {
    const TBitmap32 again = DecodeJpeg(jpeg.data(), jpeg.size());
    if (again.Width() != picture.Width() || again.Height() != picture.Height()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TBitmap32 picture = PictureOf(data, size);
    const TPhotoMetadata metadata = TPhotoMetadata::FromData(data, size);
    (void)PhotoFactsOf(metadata);

    // The turns that the first byte picks, as the history would hand them over.
    std::vector<TEditKind> turns;
    bool swapped = false;
    for (unsigned bits = size > 0 ? data[0] : 0, i = 0; i < 3; ++i, bits >>= 2) {
        turns.push_back(TEditKind(bits & 3));
        swapped ^= turns.back() == ekRotateLeft || turns.back() == ekRotateRight;
    }
    const TBitmap32 turned(swapped ? picture.Height() : picture.Width(), swapped ? picture.Width() : picture.Height());
    if (auto lossless = TurnJpegLosslessly(data, size, turns, turned.Width(), turned.Height()))
        ExpectDecodes(metadata.AddTo(std::move(*lossless), turned.Width(), turned.Height()), turned);
    ExpectDecodes(metadata.AddTo(EncodeJpeg(picture, 75), picture.Width(), picture.Height()), picture);
    return 0;
}
