// Importing a folder of camera JPEGs against the least that work can cost: `cp -r` of the
// same files plus a thumbnail per photo (decoding it and rendering and writing the thumbnail,
// as the thumbnail benchmark measures); a 12-megapixel HEIC added against libheif's decode
// plus the JPEG encode; and how often the progress dialog repaints during an import.
//
// FOTOLARK_BENCH_PHOTOS sets the folder's size (default 1000 photos of about 3 MB; each a copy
// of one photo with its own trailing bytes, so that every content differs).
//   build/benchmarks/folder_import_bench --benchmark_counters_tabular=true
#include "gui_bench_main.h"

#include "file_io.h"
#include "folder_import.h"
#include "heif_io.h"
#include "import_progress_form.h"
#include "jpeg_io.h"
#include "photo_writer.h"
#include "picture_loaders.h"
#include "thumbnailer.h"

#include <QEvent>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <libheif/heif.h>
#include <random>

namespace fs = std::filesystem;

namespace {

const fs::path kWork = fs::temp_directory_path() / "fotolark-import-bench";

void WriteBytesTo(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    ReplaceFile(file.string(), bytes.data(), bytes.size());
}

int PhotoCount() {
    const char* count = std::getenv("FOTOLARK_BENCH_PHOTOS");
    return count ? std::max(1, std::atoi(count)) : 1000;
}

// A 12-megapixel picture with the grain of a camera's, so that it codes to about 3 MB.
TBitmap32 CameraPicture() {
    TBitmap32 picture(4000, 3000);
    std::mt19937 noise(7);
    for (int y = 0; y < 3000; ++y)
        for (int x = 0; x < 4000; ++x) {
            const unsigned grain = noise() % 24;
            picture.SetPixel(x, y, Color32((x / 16 + grain) & 255, (y / 12 + grain) & 255, ((x + y) / 28 + grain) & 255));
        }
    return picture;
}

const std::vector<std::uint8_t>& CameraJpeg() {
    static const std::vector<std::uint8_t> jpeg = EncodeJpeg(CameraPicture(), 85);
    return jpeg;
}

// The camera folder, made once: DCIM/100 and DCIM/101 with half the photos each.
const fs::path& CameraFolder() {
    static const fs::path folder = [] {
        const fs::path camera = kWork / "camera";
        fs::remove_all(camera);
        for (int i = 0; i < PhotoCount(); ++i) {
            const fs::path file = camera / "DCIM" / (i % 2 ? "101" : "100") / ("IMG_" + std::to_string(1000 + i) + ".jpg");
            fs::create_directories(file.parent_path());
            std::vector<std::uint8_t> bytes = CameraJpeg();
            const std::string tag = std::to_string(i);
            bytes.insert(bytes.end(), tag.begin(), tag.end());
            WriteBytesTo(file, bytes);
        }
        return camera;
    }();
    return folder;
}

TImportPlace FreshStore() {
    const fs::path store = kWork / "store";
    fs::remove_all(store);
    fs::create_directories(store / "Images");
    fs::create_directories(store / "Albums/Thumbs");
    return {(store / "Images/").string(), (store / "Albums/Thumbs/").string(), 90};
}

TImportSummary ImportFolder(const TImportPlace& place, TImportControl& control) {
    TContentIndex index(kWork / "store/Albums");
    TFolderImport import(place, index, {});
    TImportSummary summary = import.Run(CameraFolder().string(), control);
    index.Save();
    return summary;
}

double CpuSeconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
}

void BM_CopyFolderWithCp(benchmark::State& state) {
    CameraFolder();
    for (auto _ : state) {
        fs::remove_all(kWork / "copy");
        const std::string command = "cp -r '" + CameraFolder().string() + "' '" + (kWork / "copy").string() + "'";
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    }
    state.counters["photos/s"] = benchmark::Counter(PhotoCount(), benchmark::Counter::kIsIterationInvariantRate);
}

// The thumbnail's part of adding one photo: decoding it, rendering and writing the thumbnail.
void BM_ThumbnailOfOnePhoto(benchmark::State& state) {
    const fs::path file = kWork / "one.jpg";
    fs::create_directories(kWork);
    WriteBytesTo(file, CameraJpeg());
    for (auto _ : state) WriteThumbnailFile(ReadJpegFile(file.string()), (kWork / "one-thumb.jpg").string());
}

void BM_ImportFolder(benchmark::State& state) {
    CameraFolder();
    const double cpuStart = CpuSeconds();
    for (auto _ : state) {
        state.PauseTiming();
        const TImportPlace place = FreshStore();
        state.ResumeTiming();
        TImportControl control;
        if (ImportFolder(place, control).Added.size() != std::size_t(PhotoCount())) state.SkipWithError("not all added");
    }
    state.counters["photos/s"] = benchmark::Counter(PhotoCount(), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cpu s/run"] = (CpuSeconds() - cpuStart) / double(state.iterations());
}

// The longest time between two repaints of the progress dialog over an import of the folder,
// asked for every 20 ms (as a window over it moving would): how long the window's thread is
// ever kept from drawing.
void BM_ProgressDialogRepaints(benchmark::State& state) {
    CameraFolder();
    double longestGap = 0;
    for (auto _ : state) {
        const TImportPlace place = FreshStore();
        std::vector<std::chrono::steady_clock::time_point> paints;
        TImportProgressForm form(nullptr, "camera", [](std::unique_ptr<TPhoto>) {});
        struct TPaintClock : QObject {
            std::vector<std::chrono::steady_clock::time_point>* Paints;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) Paints->push_back(std::chrono::steady_clock::now());
                return false;
            }
        } clock;
        clock.Paints = &paints;
        form.installEventFilter(&clock);
        for (QWidget* child : form.findChildren<QWidget*>()) child->installEventFilter(&clock);
        QTimer expose;
        QObject::connect(&expose, &QTimer::timeout, &form, [&form] { form.update(); });
        expose.start(20);
        form.Start([&place](TImportControl& control) { return ImportFolder(place, control); });
        form.exec();
        for (std::size_t i = 1; i < paints.size(); ++i)
            longestGap = std::max(longestGap, std::chrono::duration<double, std::milli>(paints[i] - paints[i - 1]).count());
    }
    state.counters["longest gap ms"] = longestGap;
}

std::vector<std::uint8_t> CameraHeic() {
    const TBitmap32 picture = CameraPicture();
    heif_context* context = heif_context_alloc();
    heif_image* image = nullptr;
    heif_image_create(4000, 3000, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, 4000, 3000, 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < 3000; ++y)
        for (int x = 0; x < 4000; ++x) {
            const TColor32 c = picture.Pixel(x, y);
            std::uint8_t* out = plane + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 3;
            out[0] = std::uint8_t(RedOf(c)), out[1] = std::uint8_t(GreenOf(c)), out[2] = std::uint8_t(BlueOf(c));
        }
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 85);
    heif_context_encode_image(context, image, encoder, nullptr, nullptr);
    const std::string file = (kWork / "phone.heic").string();
    heif_context_write_to_file(context, file.c_str());
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
    return ReadWholeFile(file);
}

const std::vector<std::uint8_t>& Heic() {
    static const std::vector<std::uint8_t> heic = (fs::create_directories(kWork), CameraHeic());
    return heic;
}

void BM_HeicDecodePlusJpegEncode(benchmark::State& state) {
    Heic();  // made before the clock runs
    for (auto _ : state) benchmark::DoNotOptimize(EncodeJpeg(DecodeHeif(Heic().data(), Heic().size(), "phone.heic"), 90));
}

// Everything adding it takes: reading, hashing, decoding, the JPEG with its metadata, the thumbnail.
void BM_HeicAdded(benchmark::State& state) {
    const fs::path folder = kWork / "heic";
    fs::remove_all(folder);
    fs::create_directories(folder);
    WriteBytesTo(folder / "IMG_0001.heic", Heic());  // made before the clock runs
    for (auto _ : state) {
        state.PauseTiming();
        const TImportPlace place = FreshStore();
        TContentIndex index(kWork / "store/Albums");
        TFolderImport import(place, index, {});
        TImportControl control;
        state.ResumeTiming();
        if (import.Run(folder.string(), control).Added.size() != 1) state.SkipWithError("not added");
    }
}

} // namespace

BENCHMARK(BM_CopyFolderWithCp)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ThumbnailOfOnePhoto)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ImportFolder)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ProgressDialogRepaints)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HeicDecodePlusJpegEncode)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_HeicAdded)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

int main(int argc, char** argv) {
    RegisterPlatformPictureLoaders();
    return RunWindowBenchmarks(argc, argv);
}
