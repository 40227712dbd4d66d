/*
 * Shares state between the importing thread, which calls Report and Deliver, and the window, which
 * calls State and TakePhotos. One mutex guards the progress state and the delivered photos, and an
 * atomic flag carries the cancel request.
 */
#include "import_control.h"

void TImportControl::Report(int done, int total, const std::string& current) {
    TState state;
    {
        const std::lock_guard<std::mutex> guard(FLock);
        FState = {done, total, current};
        state = FState;
    }
    // OnReport runs outside the lock on a copy, so it can call State or Cancel without deadlock.
    if (OnReport) OnReport(state);
}

void TImportControl::Deliver(std::unique_ptr<TPhoto> photo) {
    const std::lock_guard<std::mutex> guard(FLock);
    FPhotos.push_back(std::move(photo));
}

TImportControl::TState TImportControl::State() const {
    const std::lock_guard<std::mutex> guard(FLock);
    return FState;
}

std::vector<std::unique_ptr<TPhoto>> TImportControl::TakePhotos() {
    const std::lock_guard<std::mutex> guard(FLock);
    // The photos are moved out under the lock.
    return std::move(FPhotos);
}
