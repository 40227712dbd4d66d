#pragma once
// What an import running on a thread of its own shares with the window that shows its
// progress: the count so far, the photos made and not yet taken, and the request to stop.

#include "album_records.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TImportControl {
public:
    struct TState {
        int Done = 0, Total = 0;
        std::string Current;  // the file being imported
    };

    // ---- the importing thread ----
    void Report(int done, int total, const std::string& current);
    // A photo whose files are written, for the album.
    void Deliver(std::unique_ptr<TPhoto> photo);
    bool Cancelled() const { return FCancel.load(); }

    // ---- the window ----
    void Cancel() { FCancel = true; }
    TState State() const;
    std::vector<std::unique_ptr<TPhoto>> TakePhotos();

    // Called on the importing thread after each report (tests cancel half-way from here).
    std::function<void(const TState&)> OnReport;

private:
    mutable std::mutex FLock;
    TState FState;
    std::vector<std::unique_ptr<TPhoto>> FPhotos;
    std::atomic<bool> FCancel{false};
};
