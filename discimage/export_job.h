// A job that writes the disc's content somewhere other than a disc (a folder, a zip file) on a
// thread of its own, with the progress, Abort, read-back check and end event of a disc job.
// Like the disc jobs it never throws; its outcome is the error text of OnWriteDone.
#pragma once

#include "tree_listing.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class TExportJob {
public:
    virtual ~TExportJob();
    TExportJob() = default;
    TExportJob(const TExportJob&) = delete;
    TExportJob& operator=(const TExportJob&) = delete;

    // Why the listing cannot be written to this job's target, as a sentence, or empty; asked
    // on the caller's thread before Start, so that nothing is written when it would fail.
    virtual std::string Check(const TTreeListing& listing) const = 0;
    // Where the albums end up: the folder or the zip file.
    virtual std::string Destination() const = 0;

    // Starts writing `listing` (taken from the tree, which must not change until the end).
    // OnWriteDone is raised on the job's thread, once.
    void Start(TTreeListing listing);
    // Asks the job to stop at its next piece; it ends with "OPERATION ABORTED BY USER".
    void Abort() { FAbort = true; }
    // Blocks until the job's thread has ended.
    void WaitForJob();

    int64_t TotalBytes() const { return FTotalBytes; }
    int64_t BytesWritten() const { return FBytesWritten; }
    bool Verifying() const { return FVerifying; }
    int64_t BytesVerified() const { return FBytesVerified; }
    bool Verified() const { return FVerified; }

    // Read back and compare what was written; a difference or a read error fails the job.
    bool Verify = true;
    std::function<void(const std::string& error)> OnWriteDone;
    // Raised on the job's thread after every piece written, with BytesWritten: a test can
    // abort at a chosen point without waiting for the clock.
    std::function<void(int64_t bytesWritten)> OnProgress;

protected:
    // The job's work; the error text, empty for success.
    virtual std::string Run(const TTreeListing& listing) = 0;

    // Stops a running job and waits for its end. Every job class calls it in its destructor,
    // while the members its Run uses still exist.
    void EndJob() {
        Abort();
        WaitForJob();
    }
    bool AbortRequested() const { return FAbort; }
    void AddWritten(int64_t bytes);
    void StartVerifying() { FVerifying = true; }
    void AddVerified(int64_t bytes) { FBytesVerified += bytes; }
    void SetVerified() { FVerified = true; }

private:
    std::thread FThread;
    std::atomic<bool> FAbort{false};
    std::atomic<int64_t> FTotalBytes{0};
    std::atomic<int64_t> FBytesWritten{0};
    std::atomic<bool> FVerifying{false};
    std::atomic<int64_t> FBytesVerified{0};
    std::atomic<bool> FVerified{false};
};

inline constexpr char kAbortedText[] = "OPERATION ABORTED BY USER";
