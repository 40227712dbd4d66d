// The places albums can be handed over without a disc: a folder (a USB stick, a memory card,
// any folder) or a zip file, and the removable drives the system has mounted.
#pragma once

#include "disc_content.h"
#include "export_job.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum TExportKind { ekFolder, ekZip };

// The job for a target: for a folder, the albums go into a folder inside `place` named after
// the title ("Fotolark" without one); for a zip, `place` is the zip file.
std::unique_ptr<TExportJob> MakeExportJob(TExportKind kind, const std::string& place,
                                          const std::string& title);

// Why the job cannot start: the target would replace one of the content's inputs, or the
// job's own Check. Empty when it may start.
std::string ExportRefusal(TExportKind kind, const TExportJob& job, const TTreeListing& listing,
                          const TDiscContent& content);

// "Albums written to <destination>." : the end message of a job that succeeded.
std::string ExportDoneMessage(const std::string& destination);

struct TRemovableDrive {
    std::string MountPoint;
    std::string Label; // the file system's label, else the mount point's last name
    int64_t FreeBytes = 0;
};

// The mounted file systems of removable block devices (USB sticks, memory cards), from a
// mount table in the format of /proc/self/mountinfo and the block devices under `sysRoot`
// (normally "/sys"); labels from `labelFolder` (normally "/dev/disk/by-label").
std::vector<TRemovableDrive> RemovableDrives(const std::string& mountInfo,
                                             const std::string& sysRoot,
                                             const std::string& labelFolder);
// The same for this system.
std::vector<TRemovableDrive> RemovableDrives();

// "USB STICK (/media/me/USB STICK), 3.2 GB free": a drive as a list shows it.
std::string DriveDescription(const TRemovableDrive& drive);
