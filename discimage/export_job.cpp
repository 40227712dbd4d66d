/*
 * Starts Run on its own thread after resetting the counters the caller's thread reads; a run ended
 * by Abort reports the aborted text even when Run returned none.
 */
#include "export_job.h"

TExportJob::~TExportJob() {
    EndJob();
}

void TExportJob::Start(TTreeListing listing) {
    // Joins any earlier thread first; assigning to a still joinable std::thread would end the
    // program.
    WaitForJob();
    FAbort = false;
    FTotalBytes = listing.Bytes;
    FBytesWritten = 0;
    FVerifying = false;
    FBytesVerified = 0;
    FVerified = false;
    FThread = std::thread([this, listing = std::move(listing)] {
        std::string error = Run(listing);
        if (error.empty() && FAbort) error = kAbortedText;
        if (OnWriteDone) OnWriteDone(error);
    });
}

void TExportJob::WaitForJob() {
    if (FThread.joinable()) FThread.join();
}

void TExportJob::AddWritten(int64_t bytes) {
    FBytesWritten += bytes;
    if (OnProgress) OnProgress(FBytesWritten);
}
