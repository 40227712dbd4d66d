// fotolark-disc: writes Fotolark albums into an ISO image file, onto a disc, into a folder or
// into a zip file without the window. It runs the jobs the CD window runs: the same content,
// PrepareImage and then WriteISOFile, or the free-space check and BurnCD, or the tree written
// into the folder or zip.
#include "compare_command.h"
#include "disc_content.h"
#include "disc_drive.h"
#include "disc_job.h"
#include "disc_options.h"
#include "export_command.h"
#include "not_on_disc_command.h"
#include "recorder_steps.h"
#include "span_command.h"

#include <csignal>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// Every failure of the plain job prints one line and exits 1. Refusals of a target return 2
// without going through here.
int Fail(const std::string& message) {
    std::cerr << "fotolark-disc: " << message << "\n";
    return 1;
}

// The order of steps matters. The content comes first, so the ISO target can be checked against
// the inputs before any drive is opened. Then come the drive and its blank disc, and then the
// tree, built once, which the hand-over targets and the image both use.
int RunJob(const TDiscOptions& options) {
    CatchStopSignals();
    TAlbumList albums;
    TDiscContent content;
    std::string error;
    if (!ContentFor(options, albums, content, error)) return Fail(error);
    if (!options.IsoFile.empty()) {
        const std::string refusal = ImageTargetRefusal(options.IsoFile, content);
        if (!refusal.empty()) {
            std::cerr << "fotolark-disc: " << refusal << "\n";
            return 2;
        }
    }
    if (!fs::exists(content.ViewerPath))
        std::cerr << "fotolark-disc: warning: the album viewer " << content.ViewerPath
                  << " is missing; the disc will have none\n";
    for (const std::string& line : DamagedAlbumsReport(content.Albums)) std::cerr << "fotolark-disc: " << line << "\n";

    TMCDBurner burner;
    SetUpBurner(burner, options);
    burner.IdVolume = VolumeIdFor(options.Title);
    const bool toDrive = options.DriveLetter != 0;
    if (toDrive) {
        if (!OpenRecorder(burner, options.DriveLetter, error)) return Fail(error);
        PrintDriveWaits(burner, std::cerr, false);  // the job's progress line comes later
        ApplyDriveJobSettings(burner, options.TestWrite);
        // A false return from WaitForDisc is reported as an abort by the user.
        if (!WaitForDisc(burner, StopSignal)) return Fail("Error: OPERATION ABORTED BY USER");
    }
    TDiscTempFiles temp;
    if (!temp.Create()) return Fail("can't create a folder in " + TDiscTempFiles::SystemTempFolder());
    bool jobRan = false;
    // On failure, BuildDiscContent leaves its reason in error, which falls through to EndDiscJob
    // and Fail below.
    if (BuildDiscContent(burner, content, temp, error)) {
        ReportLeftOut(burner);
        // Folder and zip take the built tree as it is, so no image is prepared. EndDiscJob still
        // runs after the export, before its status is returned.
        if (!options.FolderPlace.empty() || !options.ZipFile.empty()) {
            const int status = RunExport(options, content, StopSignal);
            EndDiscJob(burner, temp);
            return status;
        }
        // true for an image file, false for a drive. The stop, space and test-write checks come
        // after it and before anything is written.
        burner.PrepareImage(!toDrive);
        if (StopSignal) {
            error = "Error: OPERATION ABORTED BY USER";
        } else if (toDrive && !ImageFitsOnDisc(burner)) {
            error = kNotEnoughSpaceText;
        } else if (toDrive && TestWriteRefused(burner)) {
            error = kNoTestWriteText;
        } else {
            // jobRan marks that a burn or an image write actually started. Only then is the drive
            // handed back below.
            jobRan = true;
            error = toDrive ? RunJobToEnd(burner, "Writing the CD", [&] { burner.BurnCD(); })
                            : RunJobToEnd(burner, "Creating " + options.IsoFile,
                                          [&] { burner.WriteISOFile(options.IsoFile); });
            // Neither a failed job nor a test write joins the record of discs.
            if (!error.empty()) error = "Error: " + error;
            else if (!options.TestWrite) RecordDisc(burner, content, toDrive);
        }
    }
    EndDiscJob(burner, temp);
    // Handing the disc back waits for the drive; Ctrl-C may end the tool there.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // Only a drive job that started is ended here. A job refused before writing leaves the drive
    // as it was.
    if (toDrive && jobRan) EndDriveJob(burner);
    if (!error.empty()) return Fail(error);
    if (burner.Verified()) std::cerr << "fotolark-disc: CD created and verified.\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    TDiscOptions options;
    std::string error;
    // argv[0] is left out. A parse error prints the reason and then the usage text, and exits with
    // 2.
    if (!ParseDiscOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << "fotolark-disc: " << error << "\n\n" << DiscUsageText();
        return 2;
    }
    if (options.Help) {
        std::cout << DiscUsageText();
        return 0;
    }
    if (options.Version) {
        std::cout << "fotolark-disc " FOTOLARK_VERSION "\n";
        return 0;
    }
    if (options.ListDrives) {
        TMCDBurner burner;
        std::cout << DriveListText(burner);
        return 0;
    }
    // The dispatch order decides which mode runs. --compare wins over --not-on-disc, any --span
    // value sends the job to the set writer, and a single image or drive job is what remains.
    if (!options.Compare.empty()) return RunCompare(options);
    if (options.NotOnDisc) return RunNotOnDisc(options);
    if (options.SpanSectors) return RunSpanJob(options);
    return RunJob(options);
}
