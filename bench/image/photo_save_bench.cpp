// Saving a 24-megapixel camera photo: what keeping its metadata adds to the save, and the
// lossless quarter turn against decoding, turning and encoding.
#include "bench_photo.h"
#include "geometry.h"
#include "jpeg_io.h"
#include "photo_writer.h"
#include "sample_photo.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kQuality = 90;

// The photo as a camera file: with the full metadata, and the same pixels without any.
const std::vector<std::uint8_t>& CameraFile() {
    static const std::vector<std::uint8_t> file = SamplePhoto(BenchPhoto(), kQuality, 1);
    return file;
}

const std::vector<std::uint8_t>& PlainFile() {
    static const std::vector<std::uint8_t> file = EncodeJpeg(BenchPhoto(), kQuality);
    return file;
}

template <bool WithMetadata>
void BM_SaveEdited(benchmark::State& state) {
    const std::vector<std::uint8_t>& source = WithMetadata ? CameraFile() : PlainFile();
    for (auto _ : state) benchmark::DoNotOptimize(EncodePhotoJpeg(BenchPhoto(), kQuality, source, std::nullopt));
}

void BM_QuarterTurnLossless(benchmark::State& state) {
    TBitmap32 turned;
    RotateBitmapQuarter(BenchPhoto(), turned, true);
    const std::vector<TEditKind> turns = {ekRotateRight};
    for (auto _ : state) benchmark::DoNotOptimize(EncodePhotoJpeg(turned, kQuality, CameraFile(), turns));
}

void BM_QuarterTurnDecodeTurnEncode(benchmark::State& state) {
    const std::vector<std::uint8_t>& source = CameraFile();
    TBitmap32 turned;
    for (auto _ : state) {
        RotateBitmapQuarter(DecodeJpeg(source.data(), source.size()), turned, true);
        benchmark::DoNotOptimize(EncodePhotoJpeg(turned, kQuality, source, std::nullopt));
    }
}

} // namespace

BENCHMARK(BM_SaveEdited<false>)->Name("BM_SaveWithoutMetadata")->Apply(Setup);
BENCHMARK(BM_SaveEdited<true>)->Name("BM_SaveWithMetadata")->Apply(Setup);
BENCHMARK(BM_QuarterTurnLossless)->Apply(Setup);
BENCHMARK(BM_QuarterTurnDecodeTurnEncode)->Apply(Setup);
