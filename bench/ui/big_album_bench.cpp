// An album of 10,000 photos in the main window: opening it, clicking through photos (each
// showing its thumbnail and sizes), paging and jumping with the keyboard, reordering by a drag
// and searching it. Every step is posted to the event loop as a user's input would be, and the
// watch on the loop records the longest time until it was idle again: painting included, that
// is the longest the window could not answer its user. Wall time, so run it on a quiet machine.
#include "album_records.h"
#include "jpeg_io.h"
#include "mainform.h"

#include "../support/gui_bench_main.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

const int kPhotos = 10000;

// A storage folder with one album of kPhotos photos, each with a small thumbnail of its own.
fs::path BigAlbumFolder() {
    static const fs::path base = [] {
        const fs::path path = fs::temp_directory_path() / "fotolark-bench-big-album";
        fs::remove_all(path);
        fs::create_directories(path / "Albums" / "Thumbs");
        TBitmap32 thumb(120, 90);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                thumb.SetPixel(x, y, Color32(x * 2, y * 2, x ^ y));
        const std::vector<std::uint8_t> bytes = EncodeJpeg(thumb, 90);
        TAlbum album;
        album.Title = "Ten thousand";
        album.AlbumFile = "20261212120000.alb";
        for (int p = 0; p < kPhotos; ++p) {
            auto* photo = new TPhoto;
            photo->FileName = "20261212" + std::to_string(100000 + p) + ".jpg";
            photo->Caption = "Photo " + std::to_string(p) + " of the long journey";
            photo->SetNotes({"Somewhere on the road."});
            photo->ImageSize = 2500000 + p;
            photo->ThumbSize = static_cast<int32_t>(bytes.size());
            FILE* file = std::fopen((path / "Albums" / "Thumbs" / photo->FileName).c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
            album.AddPhoto(photo);
        }
        album.SaveToFile((path / "Albums" / album.AlbumFile).string());
        return path;
    }();
    return base;
}

double ProcessorMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Runs each step from the event loop, one after the other, and returns the longest time from
// posting a step until the loop had nothing left to do (the repaints it caused included): the
// longest the window could not answer its user, and which step it was.
std::pair<double, size_t> RunSteps(const std::vector<std::function<void()>>& steps) {
    std::pair<double, size_t> longest{0, 0};
    for (size_t index = 0; index < steps.size(); ++index) {
        const auto& step = steps[index];
        const TClock::time_point posted = TClock::now();
        QMetaObject::invokeMethod(qApp, step, Qt::QueuedConnection);
        QApplication::processEvents(QEventLoop::AllEvents);
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents);
        const double took =
            std::chrono::duration<double, std::milli>(TClock::now() - posted).count();
        if (took > longest.first) longest = {took, index};
    }
    return longest;
}

void PressKey(QWidget* widget, Qt::Key key) {
    QApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

void BM_BigAlbumSteps(benchmark::State& state) {
    TMainForm window;
    window.FAlbumDir = (BigAlbumFolder() / "Albums").string() + "/";
    window.FThumbDir = (BigAlbumFolder() / "Albums" / "Thumbs").string() + "/";
    window.resize(1000, 700);
    window.show();
    window.FormActivate();
    window.LoadAlbums();
    QApplication::processEvents();
    QTreeWidget* tree = window.FAlbumTree;
    auto click = [&window, tree](int photo) {
        return [&window, tree, photo] {
            QTreeWidgetItem* node = tree->topLevelItem(0)->child(photo);
            window.SelectNode(node);
            tree->scrollToItem(node);
            window.FAlbumTreeClick();
        };
    };
    std::vector<std::function<void()>> steps = {
        [&window, tree] {
            window.SelectNode(tree->topLevelItem(0));
            window.FAlbumTreeClick();
        },
        [tree] { tree->topLevelItem(0)->setExpanded(true); },
        click(0),
        click(1),
        click(2),
        click(5000),
        click(5001),
        click(kPhotos - 1),
        click(kPhotos - 2),
        [tree] { tree->setFocus(); },
    };
    for (int i = 0; i < 20; ++i)
        steps.push_back([tree] { PressKey(tree, Qt::Key_Down); });
    for (int i = 0; i < 20; ++i)
        steps.push_back([tree] { PressKey(tree, Qt::Key_PageDown); });
    steps.push_back([tree] { PressKey(tree, Qt::Key_End); });
    steps.push_back([tree] { PressKey(tree, Qt::Key_Home); });
    // A photo dragged from the end of the album to its start, and back.
    steps.push_back([&window, tree] {
        window.SelectNode(tree->topLevelItem(0)->child(kPhotos - 1));
        window.FAlbumTreeDragDrop(true, tree->topLevelItem(0)->child(0), QPoint());
    });
    steps.push_back([&window, tree] {
        window.SelectNode(tree->topLevelItem(0)->child(0));
        window.FAlbumTreeDragDrop(true, tree->topLevelItem(0)->child(kPhotos - 1), QPoint());
    });
    steps.push_back([&window] { window.FindTextChanged("journey 123"); });
    steps.push_back([&window] { window.FindTextChanged(""); });
    steps.push_back([tree] { tree->topLevelItem(0)->setExpanded(false); });

    std::pair<double, size_t> longest{0, 0};
    double processor = 0;
    for (auto _ : state) {
        const double start = ProcessorMs();
        longest = std::max(longest, RunSteps(steps));
        processor += ProcessorMs() - start;
    }
    state.counters["longest_step_ms"] = longest.first;
    state.counters["longest_step"] = static_cast<double>(longest.second);
    state.counters["processor_ms_per_run"] = processor / static_cast<double>(state.iterations());
    state.counters["steps"] = static_cast<double>(steps.size());
}
BENCHMARK(BM_BigAlbumSteps)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
