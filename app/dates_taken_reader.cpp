#include "dates_taken_reader.h"

#include "photo_facts.h"

TDatesTakenReader::TDatesTakenReader(std::function<void(std::function<void()>)> post)
    : FPost(std::move(post)) {}

TDatesTakenReader::~TDatesTakenReader() {
    Stop();
}

bool TDatesTakenReader::Start(std::vector<std::pair<std::string, std::string>> files,
                              std::function<void(TDates)> found) {
    if (FBusy) return false;
    if (FThread.joinable()) FThread.join(); // the last reading has ended: its thread is done
    FStop = false;
    FBusy = true;
    FFound = std::move(found);
    FThread = std::thread([this, files = std::move(files), reading = FReading]() mutable {
        Read(std::move(files), reading);
    });
    return true;
}

void TDatesTakenReader::Stop() {
    FStop = true;
    if (FThread.joinable()) FThread.join();
    FBusy = false;
    ++FReading;
    const std::lock_guard<std::mutex> lock(FLock);
    FReady.clear();
    FHandPending = false; // what was posted is ignored now
}

void TDatesTakenReader::Read(std::vector<std::pair<std::string, std::string>> files, int reading) {
    for (auto& [name, path] : files) {
        if (FStop) return;
        std::string date = PhotoDateTaken(path);
        const std::lock_guard<std::mutex> lock(FLock);
        FReady.emplace_back(std::move(name), std::move(date));
        if (FHandPending) continue; // the receiver takes this one along with the rest
        FHandPending = true;
        FPost([this, reading] { Hand(reading, false); });
    }
    FPost([this, reading] { Hand(reading, true); });
}

// On the receiving thread: everything read so far, in one go.
void TDatesTakenReader::Hand(int reading, bool last) {
    if (reading != FReading) return; // stopped since
    TDates dates;
    {
        const std::lock_guard<std::mutex> lock(FLock);
        dates.swap(FReady);
        FHandPending = false;
    }
    if (last) FBusy = false;
    if (!dates.empty() || last) FFound(std::move(dates));
}
