// Planning 100,000 photos onto discs (the aim: at most 50 ms): in 1,000 albums of 100 photos
// of 1 to 8 MB, onto DVDs (every album fits) and onto CDs (most albums are cut into parts);
// and the worst case for the number of discs, 100,000 albums of one photo each onto discs
// that take ten.
#include "span_plan.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

struct TBenchAlbums {
    std::vector<std::unique_ptr<TAlbum>> Albums;
    std::vector<const TAlbum*> Given;

    TBenchAlbums(int albums, int photosPerAlbum) {
        std::mt19937 random(37);
        std::uniform_int_distribution<int32_t> size(1 << 20, 8 << 20);
        for (int a = 0; a < albums; ++a) {
            auto album = std::make_unique<TAlbum>();
            album->Title = "Album " + std::to_string(a);
            for (int p = 0; p < photosPerAlbum; ++p) {
                auto* photo = new TPhoto;
                photo->FileName = "20260101" + std::to_string(a * photosPerAlbum + p) + ".jpg";
                photo->Caption = "A caption of some length";
                photo->ImageSize = size(random);
                photo->ThumbSize = 12000;
                album->AddPhoto(photo);
            }
            Given.push_back(album.get());
            Albums.push_back(std::move(album));
        }
    }
};

void Plan(benchmark::State& state, int albums, int photosPerAlbum, int64_t discSectors) {
    const TBenchAlbums set(albums, photosPerAlbum);
    const TSpanCosts costs = SpanCostsFor(discSectors, 400000, true);
    size_t discs = 0;
    for (auto _ : state) {
        const TSpanPlan plan = PlanDiscs(set.Given, costs);
        discs = plan.Discs.size();
        benchmark::DoNotOptimize(discs);
    }
    state.counters["discs"] = static_cast<double>(discs);
}

void BM_PlanOntoDvds(benchmark::State& state) {
    Plan(state, 1000, 100, 2295104);
}
void BM_PlanOntoCds(benchmark::State& state) {
    Plan(state, 1000, 100, 333000);
}
void BM_PlanOneAlbumPerPhoto(benchmark::State& state) {
    Plan(state, 100000, 1, 10 * 2500);
}

BENCHMARK(BM_PlanOntoDvds)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PlanOntoCds)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PlanOneAlbumPerPhoto)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
