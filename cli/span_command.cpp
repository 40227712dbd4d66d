#include "span_command.h"

#include "disc_job.h"
#include "span_plan.h"

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message) {
    std::cerr << "fotolark-disc: " << message << "\n";
    return 1;
}

// Lays out every disc of the plan as it will be written: the most sectors by which one exceeds
// `discSectors` (0 when every disc fits), or -1 with `error` when a disc cannot be built.
int64_t LargestOverflow(TMCDBurner& burner, const TDiscContent& whole, const TSpanPlan& plan, int64_t discSectors,
                        std::string& error) {
    int64_t over = 0;
    for (size_t d = 0; d < plan.Discs.size(); ++d) {
        TAlbumList parts;
        const TDiscContent content = PlannedDiscContent(whole, plan, d, parts);
        TDiscTempFiles temp;
        if (!temp.Create()) {
            error = "can't create a folder in " + TDiscTempFiles::SystemTempFolder();
            return -1;
        }
        if (!BuildDiscContent(burner, content, temp, error)) return -1;
        burner.PrepareImage(true);
        over = std::max(over, burner.ImageBlocks() - discSectors);
        EndDiscJob(burner, temp);
    }
    return over;
}

// The plan whose every disc fits: an estimate that fell short is planned again with that much
// less room on each disc.
bool PlanThatFits(TMCDBurner& burner, const TDiscContent& content, int64_t discSectors, int64_t viewerBytes,
                  TSpanPlan& plan, std::string& error) {
    TSpanCosts costs = SpanCostsFor(discSectors, viewerBytes, content.WebPages);
    for (int attempt = 0; attempt < 4; ++attempt) {
        plan = PlanDiscs(content.Albums, costs);
        if (!plan.Error.empty()) {
            error = plan.Error;
            return false;
        }
        const int64_t over = LargestOverflow(burner, content, plan, discSectors, error);
        if (over < 0) return false;
        if (over == 0) return true;
        costs.FixedSectors += over + discSectors / 200;
    }
    error = "the albums could not be planned onto discs of that size";
    return false;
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
    // Laying the discs out to check the plan reports nothing; the jobs report their files.
    const TAddFileEvent addFile = burner.OnAddFile;
    burner.OnAddFile = nullptr;
    TSpanPlan plan;
    const bool planned = PlanThatFits(burner, content, options.SpanSectors, missing ? 0 : viewerBytes, plan, error);
    burner.OnAddFile = addFile;
    if (!planned) return Fail(error);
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
