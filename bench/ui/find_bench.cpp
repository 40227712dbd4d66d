// Finding photos by their words: one query over 100,000 captions of ten words each, as the
// search field runs it on every keystroke (the texts folded once beforehand, as the tree
// keeps them). Google Benchmark reports processor time beside wall time.
#include "search_words.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Number of captions built, and the number of words in each caption counting "Photo <i>" as one.
const int kCaptions = 100000;
const int kWordsPerCaption = 10;

// A function-local static builds the captions only on the first call, so their folding stays
// outside every timed loop and all benchmarks search the same texts.
const std::vector<std::string>& FoldedCaptions() {
    static const std::vector<std::string> captions = [] {
        const std::vector<std::string> vocabulary = {
            "beach",       "sunset",      "garden",  "mountain", "harbour",  "birthday",
            "grandmother", "river",       "snow",    "market",   "church",   "bridge",
            "picnic",      "forest",      "castle",  "lake",     "dog",      "cat",
            "train",       "wedding",     "school",  "summer",   "winter",   "autumn",
            "spring",      "Caf\xC3\xA9", "museum",  "island",   "festival", "village",
            "harvest",     "cousins",     "friends", "evening",  "morning",  "balcony"};
        // The fixed seed gives the same captions on every run, so the "found" counts of different
        // runs can be compared.
        std::mt19937 random(35);
        std::uniform_int_distribution<size_t> pick(0, vocabulary.size() - 1);
        std::vector<std::string> folded;
        folded.reserve(kCaptions);
        for (int i = 0; i < kCaptions; ++i) {
            std::string caption = "Photo " + std::to_string(i);
            // Because w starts at 1, nine vocabulary words follow "Photo <i>". For example,
            // caption 7 is "Photo 7" followed by nine random picks.
            for (int w = 1; w < kWordsPerCaption; ++w)
                caption += " " + vocabulary[pick(random)];
            folded.push_back(FoldForSearch(caption));
        }
        return folded;
    }();
    return captions;
}

// Parses the query once, outside the timed loop. Each iteration then scans all 100,000 captions
// and counts those for which Find returns exactly words.All().
void Query(benchmark::State& state, const char* typed) {
    const std::vector<std::string>& captions = FoldedCaptions();
    const TSearchWords words(QString::fromUtf8(typed));
    int found = 0;
    for (auto _ : state) {
        // Reset on every iteration, so the reported counter holds one pass's matches and not a
        // running total.
        found = 0;
        for (const std::string& caption : captions)
            found += words.Find(caption) == words.All();
        // Keeps the compiler from discarding the scan, since found is otherwise never read inside
        // the loop.
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}

void BM_FindOneWord(benchmark::State& state) {
    Query(state, "harbour");
}
void BM_FindTwoWords(benchmark::State& state) {
    Query(state, "beach sunset");
}
void BM_FindAccentedAndMissing(benchmark::State& state) {
    Query(state, "caf\xC3\xA9 zeppelin");
}
// A one-letter query, as after the first keystroke in the search field.
void BM_FindFirstLetter(benchmark::State& state) {
    Query(state, "b");
}

// Folds one fixed sentence kCaptions times, which costs as much as the one-time folding that
// FoldedCaptions does for all captions.
void BM_FoldAllCaptionsOnce(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = "Photo 123 at the seaside with the whole family and the dog";
        int64_t bytes = 0;
        for (int i = 0; i < kCaptions; ++i)
            bytes += static_cast<int64_t>(FoldForSearch(text).size());
        benchmark::DoNotOptimize(bytes);
    }
}

} // namespace

// Reports times in milliseconds, because one pass over 100,000 captions is far above the default
// nanosecond scale.
BENCHMARK(BM_FindOneWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindTwoWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAccentedAndMissing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindFirstLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FoldAllCaptionsOnce)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
