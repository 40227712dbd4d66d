// Reads the dates photos were taken from their image files on a thread of its own, so that a
// search for a date can find them without holding up the window. Dates read are handed over
// in the order they were read, gathered while the receiver was busy.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class TDatesTakenReader {
public:
    using TDates = std::vector<std::pair<std::string, std::string>>; // stored file name, date (""
                                                                     // when unknown)
    // `post` runs the given call on the receiving thread later (never at once).
    explicit TDatesTakenReader(std::function<void(std::function<void()>)> post);
    ~TDatesTakenReader(); // stops reading

    // Starts reading `files` (stored name and path) unless a reading is still under way; false
    // then. `found` receives the dates read, on the receiving thread.
    bool Start(std::vector<std::pair<std::string, std::string>> files,
               std::function<void(TDates)> found);
    void Stop();
    bool Busy() const { return FBusy; }

private:
    void Read(std::vector<std::pair<std::string, std::string>> files, int reading);
    void Hand(int reading, bool last);

    std::function<void(std::function<void()>)> FPost;
    std::function<void(TDates)> FFound;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FBusy{false};
    int FReading = 0; // counts the readings, so that a stopped one hands nothing over late
    std::mutex FLock; // guards FReady and FHandPending
    TDates FReady;
    bool FHandPending = false;
};
