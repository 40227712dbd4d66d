#include "export_job.h"

#include "written_check.h"

#include <cstring>
#include <vector>

TExportJob::~TExportJob() {
    Abort();
    WaitForJob();
}

void TExportJob::Start(TTreeListing listing) {
    WaitForJob();
    FAbort = false;
    FRunning = true;
    FTotalBytes = listing.Bytes;
    FBytesWritten = 0;
    FVerifying = false;
    FBytesVerified = 0;
    FVerified = false;
    FThread = std::thread([this, listing = std::move(listing)] {
        std::string error = Run(listing);
        if (error.empty() && FAbort) error = kAbortedText;
        FRunning = false;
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

// Whole 2048-byte sectors go through the sector hash; a short tail is padded with zeros, and the
// length taken in at the end tells a tail of zeros from none.
void TContentHash::Add(const char* data, size_t size) {
    constexpr size_t kSector = 2048;
    const size_t whole = size / kSector;
    std::vector<uint64_t> hashes(whole + 1);
    HashSectors(data, static_cast<int64_t>(whole), hashes.data());
    if (size % kSector != 0) {
        char tail[kSector] = {};
        std::memcpy(tail, data + whole * kSector, size % kSector);
        hashes[whole] = SectorHash(tail);
    } else {
        hashes.pop_back();
    }
    for (uint64_t h : hashes) FHash = (FHash ^ h) * 0x100000001B3ULL + (FHash >> 29);
    FLength += size;
}

uint64_t TContentHash::Value() const {
    return (FHash ^ FLength) * 0x9E3779B97F4A7C15ULL;
}
