/*
 * Finds the mounted removable drives and makes the export job for a chosen place. RemovableDrives
 * reads a mount table line by line and resolves each line's device numbers under the sysfs root to
 * a kernel device name, keeping only removable ones. For each it fills in the mount point with its
 * escapes undone, a label from the by-label links or the mount point's last name, and the free
 * space. MakeExportJob picks a zip or folder writer, and ExportRefusal checks that job before it
 * starts.
 */
#include "export_targets.h"

#include "folder_writer.h"
#include "zip_writer.h"

#include <sys/statvfs.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A mount table field with its octal escapes (\040 for a blank) undone.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        // Decodes only a backslash followed by exactly three octal digits, so "USB\040STICK" gives
        // "USB STICK"; a backslash with fewer digits after it is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() &&
            field.find_first_not_of("01234567", i + 1) >= i + 4) {
            text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// A label as udev names its link: "\x20" for a blank and so on.
std::string LabelFromLink(const std::string& name) {
    std::string text;
    for (size_t i = 0; i < name.size(); ++i) {
        // Both hex digits must follow "\x"; skipping three here, plus the loop's own step, passes
        // all four characters.
        if (name.compare(i, 2, "\\x") == 0 && i + 3 < name.size() &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
            text += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            text += name[i];
        }
    }
    return text;
}

bool ReadsOne(const fs::path& flag) {
    std::ifstream in(flag);
    std::string value;
    // Only a first word of exactly "1" counts; a missing or unreadable flag file reads as false.
    return in >> value && value == "1";
}

// The kernel name ("sdb1") of a removable block device, or empty for any other device.
std::string RemovableDevice(const std::string& sysRoot, const std::string& numbers) {
    std::error_code error;
    // The major:minor name under dev/block resolves to the device's own folder; a name that does
    // not resolve counts as not removable.
    const fs::path device = fs::canonical(fs::path(sysRoot) / "dev/block" / numbers, error);
    if (error) return {};
    // A partition has no flag of its own; its disk has.
    const bool removable = ReadsOne(device / "removable") ||
                           ReadsOne(device.parent_path() / "removable") ||
                           device.string().find("/usb") != std::string::npos;
    return removable ? device.filename().string() : std::string();
}

std::string LabelOf(const std::string& labelFolder, const std::string& deviceName) {
    std::error_code error;
    for (fs::directory_iterator it(labelFolder, error), end; !error && it != end;
         it.increment(error)) {
        const fs::path target = fs::read_symlink(it->path(), error);
        if (!error && target.filename() == deviceName)
            return LabelFromLink(it->path().filename().string());
        // A non-link entry sets the error, and clearing it keeps the loop, which stops on an
        // error, going on to the next entry.
        error.clear();
    }
    return {};
}

} // namespace

std::unique_ptr<TExportJob> MakeExportJob(TExportKind kind, const std::string& place,
                                          const std::string& title) {
    if (kind == ekZip) return std::make_unique<TZipWriter>(place);
    std::string folder = place;
    // Trailing slashes go, so "/media/me/STICK/" and "/media/me/STICK" give the same folder; a
    // lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return std::make_unique<TFolderWriter>(folder + "/" + VolumeIdFor(title));
}

std::string ExportRefusal(TExportKind kind, const TExportJob& job, const TTreeListing& listing,
                          const TDiscContent& content) {
    // A zip file may not replace an input; a folder export never replaces anything not its own.
    if (kind == ekZip)
        if (std::string refusal = ImageTargetRefusal(job.Destination(), content); !refusal.empty())
            return refusal;
    return job.Check(listing);
}

std::string ExportDoneMessage(const std::string& destination) {
    return "Albums written to " + destination + ".";
}

std::vector<TRemovableDrive> RemovableDrives(const std::string& mountInfo,
                                             const std::string& sysRoot,
                                             const std::string& labelFolder) {
    std::vector<TRemovableDrive> drives;
    std::istringstream lines(mountInfo);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string id, parent, numbers, root, mountPoint;
        // A mountinfo line starts with mount id, parent id, major:minor, root and mount point; a
        // line with fewer fields is skipped.
        if (!(fields >> id >> parent >> numbers >> root >> mountPoint)) continue;
        const std::string device = RemovableDevice(sysRoot, numbers);
        if (device.empty()) continue;
        TRemovableDrive drive;
        drive.MountPoint = Unescaped(mountPoint);
        drive.Label = LabelOf(labelFolder, device);
        if (drive.Label.empty()) drive.Label = fs::path(drive.MountPoint).filename().string();
        struct statvfs space {};
        // When statvfs fails the free space stays 0. Otherwise it is the blocks free to
        // unprivileged users times the fragment size, e.g. 800000 × 4096 = 3276800000 bytes.
        if (::statvfs(drive.MountPoint.c_str(), &space) == 0)
            drive.FreeBytes =
                static_cast<int64_t>(space.f_bavail) * static_cast<int64_t>(space.f_frsize);
        drives.push_back(drive);
    }
    return drives;
}

std::vector<TRemovableDrive> RemovableDrives() {
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    return RemovableDrives(text.str(), "/sys", "/dev/disk/by-label");
}

std::string DriveDescription(const TRemovableDrive& drive) {
    char free[32];
    // Shown in decimal gigabytes with one decimal, so 3276800000 bytes shows as "3.3 GB free".
    std::snprintf(free, sizeof free, "%.1f GB free", static_cast<double>(drive.FreeBytes) / 1e9);
    return drive.Label + " (" + drive.MountPoint + "), " + free;
}
