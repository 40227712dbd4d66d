/*
 * Runs the compare command: reads the volume in a drive's last session or in an image file,
 * compares it with the albums under the base folder, and prints each album's report and a summary.
 * Only when every photo matches does it record the disc, with the sorted names of its equal
 * photos, and return 0; otherwise it returns 1. A failure to record only warns.
 */
#include "compare_command.h"

#include "disc_compare.h"
#include "disc_drive.h"
#include "drive_blocks.h"
#include "file_names.h"
#include "mcdburner.h"
#include "photo_disc_name.h"
#include "photos_on_disc.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {

// Every failure goes to stderr with the program's prefix and gives exit status 1.
int Fail(const std::string& message) {
    std::cerr << "fotolark-disc: " << message << "\n";
    return 1;
}

// A disc found whole and equal to the albums holds their photos as they are now: it joins the
// record of discs, once.
void RecordEqualDisc(const TStorageFolders& folders, const std::string& volumeId, const std::string& medium,
                     const std::vector<std::string>& names) {
    std::string error;
    if (!RecordWrittenDisc(folders.AlbumDir, folders.ImageDir, volumeId, medium, names, error))
        std::cerr << "fotolark-disc: warning: " << error << "\n";
}

int CompareVolume(TBlockSource& source, uint32_t sessionStart, const std::string& medium, const TDiscOptions& options) {
    TDiscVolume volume;
    std::string error;
    if (!ReadDiscVolume(source, sessionStart, volume, error)) return Fail("can't read the disc: " + error);
    // A base folder given on the command line takes the place of the saved preference.
    const std::string base = options.BaseDir.empty() ? BaseFolder(TPrefs().BaseDir) : WithTrailingSlash(options.BaseDir);
    const TStorageFolders folders = StorageFolders(base);
    TDiscCheck check;
    std::vector<std::string> names;
    // Called by CompareDiscWithAlbums for each album as it is checked; it prints the report and
    // collects the disc names of the photos found equal.
    const auto print = [&](const TAlbumCheck& album) {
        std::cout << AlbumCheckReport(album, options.Verbose);
        for (const TPhotoCheck& photo : album.Photos)
            if (photo.Match == TPhotoMatch::pmEqual) names.push_back(PhotoDiscName(photo.FileName));
    };
    if (!CompareDiscWithAlbums(source, volume, folders, print, check, error)) return Fail(error);
    std::cout << DiscCheckSummary(check);
    if (!check.AllMatch()) return 1;
    // Names collected over several albums can repeat, so they are sorted and each kept once before
    // being recorded.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    RecordEqualDisc(folders, volume.VolumeId, medium, names);
    return 0;
}

} // namespace

// A drive letter or /dev/srN names a drive; anything else is an image file ("./D" for a file
// called D).
int RunCompare(const TDiscOptions& options) {
    const char letter = DriveLetterOf(options.Compare);
    if (!letter) {
        if (!std::filesystem::is_regular_file(options.Compare)) return Fail("no image file " + options.Compare);
        TImageFileBlocks file(options.Compare);
        if (!file.IsOpen()) return Fail("can't open " + options.Compare);
        // An image file is read as a single session starting at block 0.
        return CompareVolume(file, 0, kImageFileMedium, options);
    }
    TMCDBurner burner;
    std::string error;
    if (!OpenRecorder(burner, letter, error)) return Fail(error);
    if (!burner.WaitReady(10000, 1000)) return Fail(std::string("no disc in drive ") + letter + ":");
    TDriveBlocks drive(burner);
    // The drive's last session is compared, and its disc type names the medium in the record.
    return CompareVolume(drive, LastSessionStart(burner), DiscTypeName(burner.GetDiscType()), options);
}
