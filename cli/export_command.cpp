/*
 * Writes the already built disc tree into a folder or a zip file through a TExportJob and reports
 * on stderr. RunExport lists the tree and lets ExportRefusal veto the target, which gives exit 2.
 * It then starts the job and polls the promise that OnWriteDone fulfils, passing a stop on as an
 * abort and redrawing the progress line between polls. A non-empty error text gives exit 1.
 */
#include "export_command.h"

#include "export_targets.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <iostream>

namespace {

void ShowProgress(const TExportJob& job, const std::string& label) {
    const bool verifying = job.Verifying();
    const int64_t total = job.TotalBytes();
    const int64_t done = verifying ? job.BytesVerified() : job.BytesWritten();
    // While verifying, the verified bytes are shown, otherwise the written ones. A job with a
    // total of 0 shows 100%. The carriage return redraws the same line, padded to the label's
    // width.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    std::fprintf(stderr, "\r%-*s: %3d%%", static_cast<int>(label.size()),
                 verifying ? "Verifying\u2026" : label.c_str(), percent);
    std::fflush(stderr);
}

} // namespace

int RunExport(const TDiscOptions& options, const TDiscContent& content,
              volatile std::sig_atomic_t& stop) {
    const TExportKind kind = options.ZipFile.empty() ? ekFolder : ekZip;
    const std::unique_ptr<TExportJob> job =
        MakeExportJob(kind, kind == ekZip ? options.ZipFile : options.FolderPlace, options.Title);
    const TTreeListing listing = ListTree();
    if (const std::string refusal = ExportRefusal(kind, *job, listing, content); !refusal.empty()) {
        std::cerr << "fotolark-disc: " << refusal << "\n";
        return 2;
    }
    job->Verify = options.Verify;
    std::promise<std::string> done;
    job->OnWriteDone = [&done](const std::string& error) { done.set_value(error); };
    const bool progress = isatty(STDERR_FILENO) == 1;
    const std::string label = "Writing " + job->Destination();
    job->Start(listing);
    std::future<std::string> result = done.get_future();
    // Each 200 ms wait either ends with the job's error text or gives a chance to abort on a stop
    // and redraw the progress. Abort is repeated on every tick while the signal stays set.
    while (result.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
        if (stop) job->Abort();
        if (progress) ShowProgress(*job, label);
    }
    // The job is joined before the final progress line, so the last counts shown are those of the
    // ended job.
    job->WaitForJob();
    if (progress) {
        ShowProgress(*job, label);
        std::fputc('\n', stderr);
    }
    const std::string error = result.get();
    if (!error.empty()) {
        std::cerr << "fotolark-disc: Error: " << error << "\n";
        return 1;
    }
    std::cerr << "fotolark-disc: " << ExportDoneMessage(job->Destination()) << "\n";
    return 0;
}
