// Reading a large album library: 100 albums of 1,000 photos each, with captions and a few
// lines of notes. Measures FindAlbums on the folder, and LoadAlbums until the main window's
// tree holds every node.
#include "album_records.h"
#include "mainform.h"

#include "../support/gui_bench_main.h"

#include <QApplication>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <malloc.h>

namespace fs = std::filesystem;

namespace {

const int kAlbums = 100;
const int kPhotos = 1000;

fs::path LibraryFolder() {
    static const fs::path folder = [] {
        const fs::path path = fs::temp_directory_path() / "fotolark-bench-albums";
        fs::remove_all(path);
        fs::create_directories(path);
        for (int a = 0; a < kAlbums; ++a) {
            TAlbum album;
            album.Title = "Album number " + std::to_string(a);
            album.AlbumFile = "2026121012" + std::to_string(1000 + a) + ".alb";
            album.Position = kAlbums - a;
            for (int p = 0; p < kPhotos; ++p) {
                auto* photo = new TPhoto;
                photo->FileName = "20261210" + std::to_string(10000 + p) + ".jpg";
                photo->Caption = "Photo " + std::to_string(p) + " at the seaside";
                photo->SetNotes({"Taken in the morning light.", "With the whole family.", "Keep for the calendar."});
                photo->ImageSize = 2500000 + p;
                photo->ThumbSize = 9000;
                album.AddPhoto(photo);
            }
            album.SaveToFile((path / album.AlbumFile).string());
        }
        return path;
    }();
    return folder;
}

void BM_FindAlbums(benchmark::State& state) {
    const std::string folder = LibraryFolder().string();
    for (auto _ : state) {
        TAlbumList albums = FindAlbums(folder);
        if (albums.size() != kAlbums) state.SkipWithError("albums missing");
        benchmark::DoNotOptimize(albums);
    }
}
BENCHMARK(BM_FindAlbums)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Memory the process has taken from the heap and not given back, in MB. Resident size would
// also count what earlier benchmarks freed but the allocator kept.
double HeapInUseMb() {
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

void BM_LoadAlbumsIntoTree(benchmark::State& state) {
    const std::string folder = LibraryFolder().string() + "/";
    TMainForm window;
    const double empty = HeapInUseMb();  // the window without albums
    window.FAlbumDir = folder;
    for (auto _ : state) {
        window.LoadAlbums();
        if (window.FAlbumTree->topLevelItemCount() != kAlbums) state.SkipWithError("tree incomplete");
    }
    window.FindTextChanged("seaside");  // the search texts are made too
    state.counters["memory_mb_above_empty"] = HeapInUseMb() - empty;
}
BENCHMARK(BM_LoadAlbumsIntoTree)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Typing into the search field over the whole library: the words that show a few photos of
// every album (the tree then hides the other 98,000), the next keystroke, and emptying it.
void FindInTree(benchmark::State& state, const QString& before, const QString& typed) {
    const std::string folder = LibraryFolder().string() + "/";
    TMainForm window;
    window.FAlbumDir = folder;
    window.LoadAlbums();
    window.FindTextChanged("seaside");  // the captions are folded at the first search
    window.FindTextChanged("");
    for (auto _ : state) {
        state.PauseTiming();
        window.FindTextChanged(before);
        state.ResumeTiming();
        window.FindTextChanged(typed);
    }
}
void BM_FindInTreeTyped(benchmark::State& state) { FindInTree(state, "", "seaside 12"); }
void BM_FindInTreeNextKey(benchmark::State& state) { FindInTree(state, "seaside 1", "seaside 12"); }
void BM_FindInTreeCleared(benchmark::State& state) { FindInTree(state, "seaside 12", ""); }
BENCHMARK(BM_FindInTreeTyped)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FindInTreeNextKey)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FindInTreeCleared)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
