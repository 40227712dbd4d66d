/*
 * Steps shared by the disc-writing commands: turning SIGINT and SIGTERM into a flag, setting up
 * the burner from saved settings and options, building the disc content from the chosen albums,
 * running a job until its OnWriteDone callback fires while showing progress and passing on stop
 * requests, and afterwards recording the disc and reporting the files left out. ContentFor fills
 * content.Albums with pointers into the album list it is given, so that list must live as long as
 * the content.
 */
#include "disc_job.h"

#include "disc_drive.h"
#include "photos_on_disc.h"

#include "file_names.h"
#include "prefs.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>

namespace fs = std::filesystem;

// Only a volatile sig_atomic_t may be written from a signal handler; RunJobToEnd polls it and
// clears it.
volatile std::sig_atomic_t StopSignal = 0;

namespace {

void OnStopSignal(int) {
    StopSignal = 1;
}

// The viewer beside the program (build tree), in the build tree's Resources folder, or in
// the installed share folder; the first that exists.
std::string DefaultViewerPath() {
    std::error_code error;
    // /proc/self/exe links to the running program; when it can't be read the path is empty, and so
    // is the folder passed on.
    return ViewerPathFor(fs::read_symlink("/proc/self/exe", error).parent_path().string());
}

// The layout: the albums with the given titles in that order, or every album in saved order.
bool SelectAlbums(const TAlbumList& found, const std::vector<std::string>& titles,
                  std::vector<const TAlbum*>& layout, std::string& error) {
    // Without titles every album is taken, in the order found.
    if (titles.empty()) {
        for (const auto& album : found)
            layout.push_back(album.get());
        return true;
    }
    // Each title takes the first album with exactly that title; a title repeated in the list adds
    // its album once, where it first appears: "B", "A", "B" gives B, A.
    for (const std::string& title : titles) {
        const TAlbum* match = nullptr;
        for (const auto& album : found)
            if (album->Title == title) {
                match = album.get();
                break;
            }
        if (!match) {
            error = "no album titled \"" + title + "\"";
            return false;
        }
        if (std::find(layout.begin(), layout.end(), match) == layout.end()) layout.push_back(match);
    }
    return true;
}

void ShowProgress(const TMCDBurner& burner, const std::string& label) {
    const bool verifying = burner.Verifying();
    const int64_t total = burner.ImageBlocks();
    // Progress counts 2048-byte sectors of the image; the pad width keeps the line as wide as the
    // label so that \r writes over it.
    const int64_t done = (verifying ? burner.BytesVerified() : burner.BytesWritten()) / 2048;
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
    std::fprintf(stderr, "\r%-*s: %3d%% (%lld of %lld sectors)", static_cast<int>(label.size()),
                 verifying ? "Verifying\u2026" : label.c_str(), percent,
                 static_cast<long long>(done), static_cast<long long>(total));
    std::fflush(stderr);
}

} // namespace

void CatchStopSignals() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

void SetUpBurner(TMCDBurner& burner, const TDiscOptions& options) {
    ApplyBurnerSettings(burner);
    // A test write is never verified.
    burner.Verify = options.Verify && !options.TestWrite;
    if (options.Verbose) {
        burner.OnDebugMessage = [](TSCSIDevice*, const std::string& text, uint8_t) {
            std::cerr << text << "\n";
        };
        burner.OnAddFile = [](TMCDBurner*, const std::string&, std::string& longName, std::string&,
                              TDateTime&, int32_t, int64_t,
                              bool&) { std::cerr << AddingFileMessage(longName) << "\n"; };
    }
}

bool ContentFor(const TDiscOptions& options, TAlbumList& albums, TDiscContent& content,
                std::string& error) {
    const std::string base =
        options.BaseDir.empty() ? BaseFolder(TPrefs().BaseDir) : WithTrailingSlash(options.BaseDir);
    const TStorageFolders folders = StorageFolders(base);
    albums = FindAlbums(folders.AlbumDir);
    if (albums.empty()) {
        error = "no albums in " + folders.AlbumDir;
        return false;
    }
    if (!SelectAlbums(albums, options.Albums, content.Albums, error)) {
        // The album folder is added to the error that SelectAlbums gave.
        error += " in " + folders.AlbumDir;
        return false;
    }
    content.AlbumDir = folders.AlbumDir;
    content.ImageDir = folders.ImageDir;
    content.ThumbDir = folders.ThumbDir;
    content.Title = options.Title;
    content.ViewerPath = options.Viewer.empty() ? DefaultViewerPath() : options.Viewer;
    content.WebPages = options.WebPages;
    return true;
}

std::string RunJobToEnd(TMCDBurner& burner, const std::string& label,
                        const std::function<void()>& start) {
    std::promise<std::string> done;
    // done lives on this stack; the loop below returns only after the callback has set it.
    burner.OnWriteDone = [&done](TMCDBurner*, const std::string& error) { done.set_value(error); };
    std::atomic<bool> finalizing{false};
    // Tells the interrupt handling that the track is being finalized.
    burner.OnFinalizingTrack = [&finalizing](TMCDBurner*) { finalizing = true; };
    // Progress is drawn only when stderr is a terminal.
    const bool progress = isatty(STDERR_FILENO) == 1;
    PrintDriveWaits(burner, std::cerr, progress);
    TJobInterrupts interrupts;
    start();
    std::future<std::string> result = done.get_future();
    while (result.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
        if (StopSignal) {
            // Cleared first, so that each signal is handled once.
            StopSignal = 0;
            if (interrupts.ShouldAbort(finalizing, std::cerr)) burner.AbortWrite();
        }
        if (progress) ShowProgress(burner, label);
    }
    if (progress) {
        ShowProgress(burner, label);
        std::fputc('\n', stderr);
    }
    // Waits for the job's thread to end before the result is returned.
    burner.WaitForJob();
    return result.get();
}

void RecordDisc(const TMCDBurner& burner, const TDiscContent& content, bool toDrive) {
    // A disc is recorded with the drive's current disc type, an image file with the image file
    // medium.
    const std::string medium =
        toDrive ? DiscTypeName(TSCSIDevice::CurrentDiscType) : kImageFileMedium;
    std::string error;
    if (!RecordWrittenDisc(content.AlbumDir, content.ImageDir, burner.IdVolume, medium,
                           PhotoNamesOnDisc(burner, content), error))
        std::cerr << "fotolark-disc: warning: " << error << "\n";
}

void ReportLeftOut(const TMCDBurner& burner) {
    for (const std::string& line : LeftOutReport(burner.LeftOutFiles()))
        std::cerr << "fotolark-disc: " << line << "\n";
}
