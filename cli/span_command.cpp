/*
 * Splits the chosen albums over a numbered set of images or discs and writes them one after
 * another. RunSpanJob builds the content once and sizes each disc, using the blank disc's free
 * blocks when no size was given. PlanThatFits then divides the albums, and every image name is
 * checked against the inputs before the whole plan is printed. Each disc gets its own share of the
 * content, temporary files and volume id. It is written, recorded and cleaned up before the next,
 * and a failure tells how many discs are already complete.
 */
#include "span_command.h"

#include "disc_drive.h"
#include "disc_job.h"
#include "recorder_steps.h"
#include "span_fit.h"

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message) {
    std::cerr << "fotolark-disc: " << message << "\n";
    return 1;
}

// One line of the printed plan, such as "Disc 2 of 3 (photos-2.iso): Summer, Winter". d is
// zero-based, the first title follows a space and the others a comma.
std::string PlanLine(const TSpanPlan& plan, size_t d, const std::string& file) {
    std::string line = "Disc " + std::to_string(d + 1) + " of " +
                       std::to_string(plan.Discs.size()) + " (" + file + "):";
    for (size_t a = 0; a < plan.Discs[d].Albums.size(); ++a)
        line += (a ? ", " : " ") + PlannedAlbumTitle(plan.Discs[d].Albums[a]);
    return line;
}

// Before each disc after the first: the disc before has been ejected; the user puts in the
// next blank one and presses Enter (or the input ends, as in a script), and the tray is closed.
bool WaitForNextDisc(TMCDBurner& burner, int number, int count, char letter) {
    std::cerr << "fotolark-disc: place a blank disc for disc " << number << " of " << count
              << " into drive " << letter << ": and press Enter (Ctrl-C stops)" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    // A stop that came while waiting for Enter is seen here, before the tray is loaded.
    if (StopSignal) return false;
    burner.LoadEject(false);
    return WaitForDisc(burner, StopSignal);
}

// Writes disc `number` of the set, prepared in the tree; the job's error text.
std::string WriteDisc(TMCDBurner& burner, const TDiscOptions& options, int number, int count) {
    if (!options.DriveLetter) {
        const std::string file = SpannedImageName(options.IsoFile, number);
        burner.PrepareImage(true);
        return RunJobToEnd(burner, "Creating " + file, [&] { burner.WriteISOFile(file); });
    }
    // A drive disc is checked for space and test-write support only after its image is prepared.
    // EndDriveJob hands the disc back after every write, failed or not, so the next blank one can
    // go in.
    burner.PrepareImage(false);
    if (!ImageFitsOnDisc(burner)) return kNotEnoughSpaceText;
    if (TestWriteRefused(burner)) return kNoTestWriteText;
    const std::string error = RunJobToEnd(
        burner, "Writing disc " + std::to_string(number) + " of " + std::to_string(count),
        [&] { burner.BurnCD(); });
    EndDriveJob(burner);
    return error;
}

} // namespace

int RunSpanJob(const TDiscOptions& options) {
    CatchStopSignals();
    TAlbumList albums;
    TDiscContent content;
    std::string error;
    if (!ContentFor(options, albums, content, error)) return Fail(error);
    std::error_code missing;
    // The error_code form does not throw for a missing viewer. The size it then returns is
    // unusable, so 0 is passed to the planner instead.
    const int64_t viewerBytes = static_cast<int64_t>(fs::file_size(content.ViewerPath, missing));
    if (missing)
        std::cerr << "fotolark-disc: warning: the album viewer " << content.ViewerPath
                  << " is missing; the discs will have none\n";
    for (const std::string& line : DamagedAlbumsReport(content.Albums))
        std::cerr << "fotolark-disc: " << line << "\n";

    TMCDBurner burner;
    SetUpBurner(burner, options);
    const bool toDrive = options.DriveLetter != 0;
    int64_t discSectors = options.SpanSectors;
    if (toDrive) {
        if (!OpenRecorder(burner, options.DriveLetter, error)) return Fail(error);
        PrintDriveWaits(burner, std::cerr, false);
        ApplyDriveJobSettings(burner, options.TestWrite);
        if (!WaitForDisc(burner, StopSignal)) return Fail("Error: OPERATION ABORTED BY USER");
        // kSpanDiscSize, from --span without a size, becomes the free blocks of the blank disc now
        // in the drive.
        if (discSectors == kSpanDiscSize) discSectors = burner.FreeBlocks();
    }
    TSpanPlan plan;
    if (!PlanThatFits(burner, content, discSectors, missing ? 0 : viewerBytes, plan, error))
        return Fail(error);
    const int count = static_cast<int>(plan.Discs.size());
    // Every image name of the set is checked before the first is written, so a clash stops the job
    // with exit 2 and nothing written.
    for (int n = 1; n <= count && !toDrive; ++n) {
        const std::string refusal =
            ImageTargetRefusal(SpannedImageName(options.IsoFile, n), content);
        if (!refusal.empty()) {
            std::cerr << "fotolark-disc: " << refusal << "\n";
            return 2;
        }
    }
    // The plan goes to stdout and is flushed before the first write, so it shows even when a later
    // disc fails.
    for (size_t d = 0; d < plan.Discs.size(); ++d)
        std::cout << PlanLine(plan, d,
                              toDrive ? std::string("drive ") + options.DriveLetter + ":"
                                      : SpannedImageName(options.IsoFile, static_cast<int>(d + 1)))
                  << "\n";
    std::cout.flush();

    for (int n = 1; n <= count; ++n) {
        if (toDrive && n > 1 && !WaitForNextDisc(burner, n, count, options.DriveLetter))
            return Fail("Error: OPERATION ABORTED BY USER (disc " + std::to_string(n) + " of " +
                        std::to_string(count) + "; discs 1 to " + std::to_string(n - 1) +
                        " are complete)");
        TAlbumList parts;
        const TDiscContent disc =
            PlannedDiscContent(content, plan, static_cast<size_t>(n - 1), parts);
        // A one-disc plan gets the plain volume id; only a real set numbers its volumes.
        burner.IdVolume =
            count > 1 ? SpanVolumeId(options.Title, n, count) : VolumeIdFor(options.Title);
        TDiscTempFiles temp;
        if (!temp.Create())
            return Fail("can't create a folder in " + TDiscTempFiles::SystemTempFolder());
        if (!BuildDiscContent(burner, disc, temp, error)) return Fail(error);
        ReportLeftOut(burner);
        // A stop noticed after building skips the write, but EndDiscJob still runs below.
        error = StopSignal ? std::string("OPERATION ABORTED BY USER")
                           : WriteDisc(burner, options, n, count);
        if (error.empty() && !options.TestWrite) RecordDisc(burner, disc, toDrive);
        EndDiscJob(burner, temp);
        if (!error.empty()) {
            // Disc 3 of 4 failing gives " (disc 3 of 4; discs 1 to 2 are complete)". For disc 1
            // the completed part is left out.
            const std::string done =
                n == 1 ? std::string() : "; discs 1 to " + std::to_string(n - 1) + " are complete";
            return Fail("Error: " + error + " (disc " + std::to_string(n) + " of " +
                        std::to_string(count) + done + ")");
        }
        if (burner.Verified())
            std::cerr << "fotolark-disc: disc " << n << " of " << count
                      << " created and verified.\n";
    }
    return 0;
}
