// Album files on disk: discovery, loading (bounded, noting damage) and safe saving.
#include "album_records.h"

#include "byte_reader.h"
#include "file_names.h"
#include "safe_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool EndsWithAlbExtension(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".alb";
}

enum class TFileRead { Whole, Cut, Unreadable, Missing };

// Reads at most `limit` bytes of the file into `bytes`, straight into its own memory. Cut: a
// read error or a file longer than `limit` stopped it; `bytes` holds what came before.
TFileRead ReadFileUpTo(const std::string& path, int64_t limit, std::string& bytes) {
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? TFileRead::Missing : TFileRead::Unreadable;
    // One byte beyond the limit tells a file that is longer.
    const size_t most = static_cast<size_t>(limit) + 1;
    struct stat info {};
    const bool sized = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // A regular file is read whole by the first read; the extra byte sees whether it grew.
    size_t room = sized ? std::min<size_t>(static_cast<size_t>(info.st_size) + 1, most) : 65536;
    TFileRead result = TFileRead::Whole;
    size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used == most) break;
            bytes.resize(std::min(most, std::max(room, used * 2)));
        }
        const ssize_t got = read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) result = TFileRead::Cut;
            break;
        }
        used += static_cast<size_t>(got);
    }
    close(fd);
    if (used == most) {
        result = TFileRead::Cut;
        used = static_cast<size_t>(limit);
    }
    bytes.resize(used);
    return result;
}

// Keeps an album file that was read damaged as "<file>.damaged", or under the first free
// "<file>.damaged.N" when an earlier one is there. Returns 0 or the errno.
int KeepDamagedFile(const std::string& path) {
    for (int number = 1; number < 1000; ++number) {
        const std::string copy = path + ".damaged" + (number == 1 ? "" : "." + std::to_string(number));
        const int error = PreserveFileAs(path, copy);
        if (error == ENOENT) return 0;  // no file left to keep
        if (error != EEXIST) return error;
    }
    return EEXIST;
}

} // namespace

std::unique_ptr<TAlbum> TAlbum::CreateFromFile(const std::string& path) {
    auto album = std::make_unique<TAlbum>();
    album->LoadFromFile(path);
    album->AlbumFile = FileNamePart(path);
    return album;
}

void TAlbum::LoadFromFile(const std::string& path) {
    // One buffer for every album a thread reads, unless an unusually large one came along.
    thread_local std::string bytes;
    struct TGiveBackLarge {
        ~TGiveBackLarge() {
            if (bytes.capacity() > (size_t(4) << 20)) std::string().swap(bytes);
        }
    } giveBack;
    const TFileRead read = ReadFileUpTo(path, kMaxAlbumFileSize, bytes);
    if (read == TFileRead::Missing) return;
    bool whole = read == TFileRead::Whole;
    if (read != TFileRead::Unreadable) {
        TByteReader reader(bytes);
        ReadFromStream(reader);
        whole = whole && reader.Ok() && reader.Remaining() == 0;
    }
    FReadDamaged = !whole;
    FContentAsRead = whole ? std::string() : ContentBytes();
    // Every listed photo was read, yet bytes were left unread: they may have held more.
    if (FReadDamaged && FLostPhotos == 0) FLostPhotos = -1;
}

bool TAlbum::SaveToFile(const std::string& path, std::string* error) {
    if (FReadDamaged && ContentBytes() == FContentAsRead) return true;  // nothing of the user's to write
    int reason = FReadDamaged ? KeepDamagedFile(path) : 0;
    if (reason == 0) {
        const std::string bytes = ToBytes();
        reason = ReplaceFileContents(path, bytes.data(), bytes.size());
    }
    if (reason != 0) {
        if (error) *error = std::strerror(reason);
        return false;
    }
    FReadDamaged = false;
    FLostPhotos = 0;
    FContentAsRead.clear();
    return true;
}

TAlbumList FindAlbums(const std::string& folder) {
    TAlbumList albums;
    std::error_code error;
    fs::directory_iterator entries(folder.empty() ? "." : folder, error);
    if (error) return albums;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!EndsWithAlbExtension(name) || !entry.is_regular_file(error)) continue;
        albums.push_back(TAlbum::CreateFromFile(entry.path().string()));
    }
    std::sort(albums.begin(), albums.end(),
              [](const auto& a, const auto& b) { return a->Position < b->Position; });
    return albums;
}

