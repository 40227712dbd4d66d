/*
 * Exports a listing into a folder on a mounted file system, and checks beforehand that it can.
 * Check, on the caller's thread, tests the parent folder and name portability, with FAT rules when
 * the place is vfat, then any earlier export found through its marker, and the free space. Run
 * repeats the folder check and writes a marker naming every file it may write. It then creates the
 * folders and writes each file under a temporary name before renaming it. Next it removes earlier
 * files the listing no longer holds, flushes and verifies, and last rewrites the marker with the
 * current files only.
 */
#include "folder_writer.h"

#include "export_marker.h"
#include "portable_names.h"
#include "safe_file.h"
#include "temporary_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Buffered writes and read-back compares go in pieces of this size, each one progress step and one
// chance to abort.
constexpr size_t kPieceSize = 1 << 20;
constexpr size_t kCopySize = 16 << 20; // a piece copied inside the kernel
constexpr long kFatMagic = 0x4d44;     // MSDOS_SUPER_MAGIC: vfat and msdos

std::string SystemError(const std::string& what, const std::string& path) {
    return what + " \"" + path + "\" (" + std::strerror(errno) + ")";
}

// For example 5000 bytes in 4096-byte clusters take 8192; a unit of 0 or less leaves the bytes as
// they are.
int64_t RoundUp(int64_t bytes, int64_t unit) {
    return unit > 0 ? (bytes + unit - 1) / unit * unit : bytes;
}

std::string MegaBytes(int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
    return text;
}

// The folder the export goes into, or the nearest one above it that exists.
std::string ExistingPlace(const std::string& folder) {
    fs::path place(folder);
    std::error_code error;
    while (!place.empty() && !fs::exists(place, error) && place != place.parent_path())
        place = place.parent_path();
    return place.empty() ? "." : place.string();
}

// A descriptor closed when it goes out of scope.
struct TDescriptor {
    int Fd = -1;
    ~TDescriptor() {
        if (Fd >= 0) ::close(Fd);
    }
};

// An error, such as a folder that cannot be listed, counts as not empty.
bool FolderIsEmpty(const std::string& folder) {
    std::error_code error;
    return fs::is_empty(folder, error) && !error;
}

} // namespace

// Returns empty and fills `earlier` when writing may go ahead: for a missing folder, an empty one,
// or one with a marker. In the marked case, each listed folder that is present must be a real
// folder, and each listed file that is present a regular file named in the marker. Anything else
// in the way is refused, never overwritten.
std::string ExistingFolderProblem(const std::string& folder, const TTreeListing& listing,
                                  TEarlierExport& earlier) {
    earlier = {};
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        // No folder yet: Run creates it, and FolderExists stays false.
        if (errno == ENOENT) return {};
        return "Can't look at " + folder + ": " + std::strerror(errno) + ".";
    }
    if (!S_ISDIR(info.st_mode))
        return folder + " exists and is not a folder; choose another place or title.";
    earlier.FolderExists = true;
    if (!ReadExportMarker(folder, earlier.Files)) {
        if (FolderIsEmpty(folder)) return {};
        return folder +
               " already exists and was not written by Fotolark; choose another place or title.";
    }
    // An earlier export: whatever stands where this one writes must be its own.
    for (const std::string& path : listing.Folders) {
        const std::string full = folder + "/" + path;
        if (::lstat(full.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            return full + " is in the way and was not written by Fotolark; move it away or choose "
                          "another place.";
    }
    for (const TListedFile& file : listing.Files) {
        const std::string full = folder + "/" + file.Path;
        if (::lstat(full.c_str(), &info) == 0 &&
            (!S_ISREG(info.st_mode) || !earlier.Files.count(file.Path)))
            return full + " is in the way and was not written by Fotolark; move it away or choose "
                          "another place.";
    }
    return {};
}

std::string SpaceProblem(const std::string& place, const TTreeListing& listing, int64_t clusterSize,
                         int64_t freeBytes, int64_t reusedBytes) {
    // Each file and folder takes whole clusters; the marker one more.
    int64_t needed = RoundUp(1, clusterSize) * static_cast<int64_t>(listing.Folders.size() + 2);
    // For example with 4096-byte clusters, 3 folders and files of 5000 and 100 bytes: 4096 × 5 +
    // 8192 + 4096 = 32768 bytes.
    for (const TListedFile& file : listing.Files)
        needed += RoundUp(file.Size, clusterSize);
    // Space held by the earlier export's files counts as free, since they are replaced; the
    // message then shows only what is needed beyond them.
    if (needed <= freeBytes + reusedBytes) return {};
    return "Not enough free space in " + place + ": the albums need " +
           MegaBytes(needed - reusedBytes) + ", " + MegaBytes(freeBytes) + " are free.";
}

std::string TFolderWriter::Check(const TTreeListing& listing) const {
    // The export folder itself may be missing, but the folder it goes into must exist.
    const std::string parent = fs::path(FFolder).parent_path().string();
    std::error_code error;
    if (!fs::is_directory(parent, error)) return "The folder " + parent + " does not exist.";
    const std::string place = ExistingPlace(FFolder);
    struct statfs system {};
    // statfs is asked about the nearest existing folder, since the export folder may not exist
    // yet; a failed call counts as not FAT.
    const bool fat32 = ::statfs(place.c_str(), &system) == 0 && system.f_type == kFatMagic;
    if (std::string problem =
            PortableListingProblem(fs::path(FFolder).filename().string(), listing, fat32);
        !problem.empty())
        return problem;
    TEarlierExport earlier;
    if (std::string problem = ExistingFolderProblem(FFolder, listing, earlier); !problem.empty())
        return problem;
    struct statvfs space {};
    if (::statvfs(place.c_str(), &space) != 0) return "Can't find the free space of " + place + ".";
    // The fragment size serves as the cluster size, and the blocks free to unprivileged users give
    // the free space.
    const auto cluster = static_cast<int64_t>(space.f_frsize);
    int64_t reused = 0;
    // The earlier export's files are measured as they stand now; those gone since add nothing.
    for (const std::string& path : earlier.Files) {
        struct stat info {};
        if (::lstat((FFolder + "/" + path).c_str(), &info) == 0)
            reused += RoundUp(info.st_size, cluster);
    }
    return SpaceProblem(place, listing, cluster, static_cast<int64_t>(space.f_bavail) * cluster,
                        reused);
}

std::string TFolderWriter::WriteMarker(const std::set<std::string>& files) const {
    const std::string text = ExportMarkerText(files);
    const std::string marker = FFolder + "/" + kExportMarker;
    // ReplaceFileContents reports failure as an errno value, which is put back into errno so that
    // SystemError names it.
    if (const int error = ReplaceFileContents(marker, text.data(), text.size()); error != 0) {
        errno = error;
        return SystemError("CAN'T WRITE FILE", marker);
    }
    return {};
}

std::string TFolderWriter::Run(const TTreeListing& listing) {
    // Checked again here: the folder may have changed since Check.
    TEarlierExport earlier;
    // A problem new since Check, such as a file put in the way, ends the job before anything is
    // written.
    if (std::string problem = ExistingFolderProblem(FFolder, listing, earlier); !problem.empty())
        return problem;
    if (!earlier.FolderExists && ::mkdir(FFolder.c_str(), 0777) != 0)
        return SystemError("CAN'T CREATE FOLDER", FFolder);
    // Opened once and kept to the end, because syncfs in FlushAndVerify needs a descriptor on the
    // target file system.
    const TDescriptor folder{::open(FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.Fd < 0) return SystemError("CAN'T OPEN FOLDER", FFolder);
    // The marker lists this export's files before any is written, so that a folder left by
    // an aborted job is still known as ours.
    std::set<std::string> written = earlier.Files;
    for (const TListedFile& file : listing.Files)
        written.insert(file.Path);
    if (std::string error = WriteMarker(written); !error.empty()) return error;
    for (const std::string& path : listing.Folders) {
        const std::string full = FFolder + "/" + path;
        if (::mkdir(full.c_str(), 0777) != 0 && errno != EEXIST)
            return SystemError("CAN'T CREATE FOLDER", full);
    }
    for (const TListedFile& file : listing.Files) {
        // Abort is checked between files here and between pieces inside WriteFile.
        if (AbortRequested()) return kAbortedText;
        if (std::string error = WriteFile(file); !error.empty()) return error;
    }
    // What an earlier export wrote and this one does not hold goes, so that the folder holds
    // exactly the disc's content.
    std::set<std::string> current;
    for (const TListedFile& file : listing.Files)
        current.insert(file.Path);
    for (const std::string& path : earlier.Files)
        if (!current.count(path) && PlainFileBelow(FFolder, path))
            ::unlink((FFolder + "/" + path).c_str());
    if (std::string error = FlushAndVerify(listing, folder.Fd); !error.empty()) return error;
    // The final marker drops the removed earlier files and is written only after the flush and the
    // read-back passed; any error before leaves the wider marker written at the start.
    return WriteMarker(current);
}

// Copies a file from disk inside the kernel, without passing its bytes through this process,
// a piece at a time for the progress and Abort. 1: copied; 0: not possible between these two
// file systems, nothing copied; -1: failed, with `error`.
int TFolderWriter::CopyInKernel(const TListedFile& file, int fd, const std::string& target,
                                std::string& error) {
    const std::string& path = file.Entry->SourcePath;
    const int source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        error = SystemError("CAN'T OPEN FILE", path);
        return -1;
    }
    int result = 1;
    int64_t total = 0;
    while (result == 1) {
        if (AbortRequested()) {
            error = kAbortedText;
            result = -1;
            break;
        }
        // Null offsets copy from and to the current positions of both descriptors, which advance
        // with each call, at most 16 MiB at a time.
        const ssize_t n = ::copy_file_range(source, nullptr, fd, nullptr, kCopySize, 0);
        if (n < 0 && errno == EINTR) continue;
        // These errors before the first byte mean this pair of file systems or the kernel cannot
        // copy this way, so 0 lets WriteFile copy through a buffer. After a partial copy the same
        // errors are failures, since a buffered copy would append to what is already written.
        if (n < 0 && total == 0 &&
            (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            result = 0;
        } else if (n < 0) {
            error = SystemError("CAN'T COPY FILE \"" + path + "\" TO", target);
            result = -1;
        } else if (n == 0) {
            // Nothing more copied: the source has ended.
            break;
        } else {
            total += n;
            AddWritten(n);
        }
    }
    ::close(source);
    // A source that grew or shrank since the listing was made fails the file rather than leaving a
    // copy of another size.
    if (result == 1 && total != file.Size) {
        error = "FILE \"" + path + "\" CHANGED ITS SIZE WHILE IT WAS WRITTEN";
        result = -1;
    }
    return result;
}

std::string TFolderWriter::WriteFile(const TListedFile& file) {
    const std::string target = FFolder + "/" + file.Path;
    // The temporary name sits in the target's own folder, so the rename below stays within one
    // file system and replaces the target in one step.
    const std::string temporary =
        fs::path(target).parent_path().string() + "/" + NewTemporaryName();
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return SystemError("CAN'T CREATE FILE", temporary);
    std::string error;
    // Data held in memory goes straight to the buffered path. A file on disk is first copied in
    // the kernel, and only a result of 0 falls back; -1 leaves `error` set and skips the buffered
    // copy.
    if (file.Entry->Data || CopyInKernel(file, fd, target, error) == 0) {
        ReadListedFile(
            file, kPieceSize,
            [&](const char* data, size_t size) {
                if (AbortRequested()) {
                    error = kAbortedText;
                    return false;
                }
                if (!WriteAll(fd, data, size)) {
                    error = SystemError("CAN'T WRITE FILE", target);
                    return false;
                }
                AddWritten(static_cast<int64_t>(size));
                return true;
            },
            error);
    }
    // A close error still counts, since a write may report its failure only there, but it does not
    // replace an earlier error.
    if (::close(fd) != 0 && error.empty()) error = SystemError("CAN'T WRITE FILE", target);
    if (error.empty() && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = SystemError("CAN'T WRITE FILE", target);
    // On any failure the temporary file goes, and an existing target stays as it was.
    if (!error.empty()) ::unlink(temporary.c_str());
    return error;
}

// Every file reaches the drive at once: one flush of the drive's file system is far quicker
// than one per file, and through `folder`, opened before the first file was written, it
// reports any write that failed since. With Verify each file is then read back from the drive
// itself (its cached pages dropped) and compared with its source.
std::string TFolderWriter::FlushAndVerify(const TTreeListing& listing, int folder) {
    // syncfs flushes the whole file system that holds `folder`, not only this export's files.
    if (::syncfs(folder) != 0) return SystemError("CAN'T FLUSH THE FILES OF", FFolder);
    if (!Verify) return {};
    StartVerifying();
    // One buffer serves the read-back of every file.
    std::unique_ptr<char[]> buffer(new char[kPieceSize]);
    for (const TListedFile& file : listing.Files)
        if (std::string error = ReadBackProblem(file, buffer.get()); !error.empty()) return error;
    SetVerified();
    return {};
}

std::string TFolderWriter::ReadBackProblem(const TListedFile& file, char* buffer) {
    const std::string path = FFolder + "/" + file.Path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SystemError("CAN'T OPEN FILE", path);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    std::string error;
    bool same = true;
    ReadListedFile(
        file, kPieceSize,
        [&](const char* data, size_t size) {
            if (AbortRequested()) {
                error = kAbortedText;
                return false;
            }
            const long got = ReadAll(fd, buffer, size);
            if (got < 0) {
                error = SystemError("CAN'T READ BACK FILE", path);
                return false;
            }
            AddVerified(got);
            // A short read or a differing byte clears `same`. Returning it stops ReadListedFile
            // with `error` still empty, which becomes the difference message below.
            same = static_cast<size_t>(got) == size && std::memcmp(data, buffer, size) == 0;
            return same;
        },
        error);
    if (error.empty() && same)
        same = ReadAll(fd, buffer, 1) == 0; // nothing beyond the source's end
    ::close(fd);
    if (error.empty() && !same) error = "FILE \"" + path + "\" DIFFERS FROM WHAT WAS WRITTEN";
    return error;
}
