#include "span_command.h"

#include "disc_job.h"
#include "span_fit.h"

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message) {
    std::cerr << "fotolark-disc: " << message << "\n";
    return 1;
}

std::string PlanLine(const TSpanPlan& plan, size_t d, const std::string& file) {
    std::string line = "Disc " + std::to_string(d + 1) + " of " + std::to_string(plan.Discs.size()) + " (" + file + "):";
    for (size_t a = 0; a < plan.Discs[d].Albums.size(); ++a)
        line += (a ? ", " : " ") + PlannedAlbumTitle(plan.Discs[d].Albums[a]);
    return line;
}

} // namespace

int RunSpanJob(const TDiscOptions& options) {
    CatchStopSignals();
    TAlbumList albums;
    TDiscContent content;
    std::string error;
    if (!ContentFor(options, albums, content, error)) return Fail(error);
    std::error_code missing;
    const int64_t viewerBytes = static_cast<int64_t>(fs::file_size(content.ViewerPath, missing));
    if (missing)
        std::cerr << "fotolark-disc: warning: the album viewer " << content.ViewerPath
                  << " is missing; the discs will have none\n";
    for (const std::string& line : DamagedAlbumsReport(content.Albums)) std::cerr << "fotolark-disc: " << line << "\n";

    TMCDBurner burner;
    SetUpBurner(burner, options);
    TSpanPlan plan;
    if (!PlanThatFits(burner, content, options.SpanSectors, missing ? 0 : viewerBytes, plan, error)) return Fail(error);
    const int count = static_cast<int>(plan.Discs.size());
    for (int n = 1; n <= count; ++n) {
        const std::string refusal = ImageTargetRefusal(SpannedImageName(options.IsoFile, n), content);
        if (!refusal.empty()) {
            std::cerr << "fotolark-disc: " << refusal << "\n";
            return 2;
        }
    }
    for (size_t d = 0; d < plan.Discs.size(); ++d)
        std::cout << PlanLine(plan, d, SpannedImageName(options.IsoFile, static_cast<int>(d + 1))) << "\n";
    std::cout.flush();

    for (int n = 1; n <= count; ++n) {
        const std::string file = SpannedImageName(options.IsoFile, n);
        TAlbumList parts;
        const TDiscContent disc = PlannedDiscContent(content, plan, static_cast<size_t>(n - 1), parts);
        burner.IdVolume = count > 1 ? SpanVolumeId(options.Title, n, count) : VolumeIdFor(options.Title);
        TDiscTempFiles temp;
        if (!temp.Create()) return Fail("can't create a folder in " + TDiscTempFiles::SystemTempFolder());
        if (!BuildDiscContent(burner, disc, temp, error)) return Fail(error);
        ReportLeftOut(burner);
        burner.PrepareImage(true);
        error = StopSignal ? std::string("OPERATION ABORTED BY USER")
                           : RunJobToEnd(burner, "Creating " + file, [&] { burner.WriteISOFile(file); });
        if (error.empty()) RecordDisc(burner, disc, false);
        EndDiscJob(burner, temp);
        if (!error.empty()) {
            const std::string done = n == 1 ? std::string() : "; discs 1 to " + std::to_string(n - 1) + " are complete";
            return Fail("Error: " + error + " (disc " + std::to_string(n) + " of " + std::to_string(count) + done + ")");
        }
        if (burner.Verified()) std::cerr << "fotolark-disc: " << file << " created and verified.\n";
    }
    return 0;
}
