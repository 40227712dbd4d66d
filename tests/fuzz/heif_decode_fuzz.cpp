// libFuzzer entry: any bytes taken as a HEIC or AVIF file must decode or fail with an
// EImageError, and give up their metadata (and a photo's facts from it), without a crash, a
// leak or unbounded memory.
#include "heif_io.h"
#include "image_error.h"
#include "photo_facts.h"
#include "source_metadata.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TDecodeLimits limits;
    limits.MaxPixels = 1u << 22;
    try {
        const TBitmap32 picture = DecodeHeif(data, size, "fuzz.heic", limits);
        if (picture.Empty() || picture.PixelCount() > limits.MaxPixels) std::abort();
    } catch (const EImageError&) {
        // refused with a message: fine
    }
    (void)PhotoFactsOf(SourceMetadata(data, size));
    return 0;
}
