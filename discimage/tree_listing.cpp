/*
 * Lists the process-wide directory tree as relative folder and file paths, and streams a listed
 * file's contents. ListTree walks DirList in order and builds each directory's path from its
 * parent links. It keeps only entries that are not directories and have a SourcePath.
 * ReadListedFile then reads an entry from its in-memory Data when set, otherwise from the file at
 * SourcePath.
 */
#include "tree_listing.h"

#include "disc_tables.h"
#include "safe_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

std::string ListedName(const std::string& longName) {
    // The tree gives a file without an extension a final "." (an ISO 9660 rule);
    // in a folder or a zip the name stays as the file had it.
    if (!longName.empty() && longName.back() == '.') return longName.substr(0, longName.size() - 1);
    return longName;
}

std::string FolderPath(const TDEntry* dir) {
    std::string path;
    // Climbs parent links until an entry that is its own parent (or null), prepending each name;
    // that root adds nothing, so its own path is empty.
    for (; dir && dir->ParentDir != dir; dir = dir->ParentDir)
        path = path.empty() ? dir->LongName : dir->LongName + "/" + path;
    return path;
}

} // namespace

TTreeListing ListTree() {
    TTreeListing listing;
    for (int32_t d = 0; d < DirCount; ++d) {
        const std::string folder = FolderPath(DirList[d]);
        // The first directory gets no folder line; a file directly in a directory of empty path
        // gets just its name.
        if (d > 0) listing.Folders.push_back(folder);
        for (const TFEntry* entry = DirList[d]->FirstChild; entry; entry = entry->Next) {
            if (entry->IsDirectory() || entry->SourcePath.empty()) continue;
            const std::string name = ListedName(entry->LongName);
            listing.Files.push_back(
                {folder.empty() ? name : folder + "/" + name, entry, entry->Size});
            listing.Bytes += entry->Size;
        }
    }
    return listing;
}

bool ReadListedFile(const TListedFile& file, size_t pieceSize,
                    const std::function<bool(const char* data, size_t size)>& sink,
                    std::string& error) {
    // In-memory contents go out in slices of pieceSize, the last one shorter. A sink that stops is
    // not an error, so the result stays true.
    if (file.Entry->Data) {
        const std::string& data = *file.Entry->Data;
        for (size_t at = 0; at < data.size(); at += pieceSize)
            if (!sink(data.data() + at, std::min(pieceSize, data.size() - at))) return true;
        return true;
    }
    const std::string& path = file.Entry->SourcePath;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "CAN'T OPEN FILE \"" + path + "\" (" + std::strerror(errno) + ")";
        return false;
    }
    // Only advice to the system; its result is not used.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::unique_ptr<char[]> buffer(new char[pieceSize]);
    int64_t total = 0;
    bool ok = true;
    for (;;) {
        const long got = ReadAll(fd, buffer.get(), pieceSize);
        if (got < 0) {
            error = "CAN'T READ FILE \"" + path + "\" (" + std::strerror(errno) + ")";
            ok = false;
            break;
        }
        total += got;
        // A read of 0 bytes is not passed on; a sink that stops leaves `ok` true.
        if (got > 0 && !sink(buffer.get(), static_cast<size_t>(got))) break;
        // A read shorter than pieceSize is taken as the end. The total must then equal the listed
        // size: a 10-byte file in 4-byte pieces reads 4, 4, 2 and totals 10. A file that is an
        // exact multiple ends with a read of 0.
        if (static_cast<size_t>(got) < pieceSize) {
            if (total != file.Size) {
                error = "FILE \"" + path + "\" CHANGED ITS SIZE WHILE IT WAS WRITTEN";
                ok = false;
            }
            break;
        }
    }
    ::close(fd);
    return ok;
}
