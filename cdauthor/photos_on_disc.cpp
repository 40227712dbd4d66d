/*
 * Tells which photos some recorded disc already holds as they are now, and builds the record's
 * entry for a disc just written. TImageStates indexes the whole record once: every recorded state
 * by file name, and a set of name-plus-hash keys. StateOf stats an image and takes its hash from a
 * recorded state whose size and non-zero time match; only otherwise does it read the file through
 * FileSha256. PhotosNotOnDisc and DiscForRecord each build their own TImageStates from the record.
 * RecordWrittenDisc joins them to the record file: read, build the disc, append.
 */
#include "photos_on_disc.h"

#include "file_names.h"
#include "photo_disc_name.h"
#include "safe_file.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <memory>

namespace {

// The NUL keeps name and hash apart, so that no two pairs with different splits make the same key.
std::string OnDiscKey(const std::string& name, const std::string& hash) {
    return name + '\0' + hash;
}

// A file changed again within the clock's granularity would keep its time; a time that recent is
// therefore not kept (0), and the file is read again next time.
constexpr int64_t kSettledNs = int64_t(2) * 1000000000;

// False for a missing file and for anything not a regular file. Example: a file modified at 10.5 s
// and stat'ed at 11.9 s is 1.4e9 ns old, under the 2e9 limit, so its time is kept as 0.
bool StatOf(const std::string& path, TImageState& state) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    state.Size = info.st_size;
    state.ModifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (int64_t(now.tv_sec) * 1000000000 + now.tv_nsec - state.ModifiedNs < kSettledNs)
        state.ModifiedNs = 0;
    return true;
}

} // namespace

// Reads in 1 MiB chunks. `hash` is cleared and filled only on success, so on failure it keeps
// whatever it held. 32 digest bytes give 64 hex characters.
bool FileSha256(const std::string& path, std::string& hash) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    bool ok = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
    std::unique_ptr<char[]> buffer(new char[1 << 20]);
    long count = 0;
    while (ok && (count = ReadAll(fd, buffer.get(), 1 << 20)) > 0)
        ok = EVP_DigestUpdate(context.get(), buffer.get(), static_cast<size_t>(count)) == 1;
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // `count` holds the last ReadAll result, so a negative one (a failed read) fails the hash even
    // when every update succeeded.
    if (!ok || count < 0 || EVP_DigestFinal_ex(context.get(), digest, &size) != 1) return false;
    static const char kHex[] = "0123456789abcdef";
    hash.clear();
    for (unsigned int i = 0; i < size; ++i) {
        hash += kHex[digest[i] >> 4];
        hash += kHex[digest[i] & 15];
    }
    return true;
}

TImageStates::TImageStates(const TDiscRecord& record) {
    for (const TRecordedDisc& disc : record.Discs)
        for (const TRecordedPhoto& photo : disc.Photos) {
            // A name written to several discs keeps every recorded state, any of which may match
            // the file now.
            FKnown[photo.FileName].push_back(photo.Image);
            FOnDisc.insert(OnDiscKey(photo.FileName, photo.Image.Hash));
        }
}

bool TImageStates::StateOf(const std::string& name, const std::string& path,
                           TImageState& state) const {
    if (!StatOf(path, state)) return false;
    // A held time of 0 never matches, so an unsettled or changed file is always hashed again.
    if (const auto known = FKnown.find(name); known != FKnown.end())
        for (const TImageState& held : known->second)
            if (held.ModifiedNs != 0 && held.Size == state.Size &&
                held.ModifiedNs == state.ModifiedNs) {
                state.Hash = held.Hash;
                return true;
            }
    if (!FileSha256(path, state.Hash)) return false;
    // A file changed while it was read is read again next time.
    TImageState after;
    // Stat'ed again after hashing. A file that changed meanwhile keeps its hash but gets time 0,
    // so a record made from it never saves a later read.
    if (!StatOf(path, after) || after.Size != state.Size || after.ModifiedNs != state.ModifiedNs)
        state.ModifiedNs = 0;
    return true;
}

bool TImageStates::OnSomeDisc(const std::string& name, const TImageState& state) const {
    return FOnDisc.count(OnDiscKey(name, state.Hash)) != 0;
}

std::vector<TPhotoNotOnDisc> PhotosNotOnDisc(const std::vector<const TAlbum*>& albums,
                                             const std::string& imageDir,
                                             const TDiscRecord& record) {
    const TImageStates states(record);
    struct TFound {
        bool OnDisc = false;
        bool Missing = false;
    };
    std::unordered_map<std::string, TFound>
        found; // by name: an image shared by albums is read once
    std::vector<TPhotoNotOnDisc> photos;
    for (const TAlbum* album : albums)
        for (const auto& entry : album->Project.Photos()) {
            // Keyed by the name on disc, so a file shared by several albums is stat'ed and hashed
            // only on its first sighting.
            const std::string name = PhotoDiscName(entry.Photo->FileName);
            auto known = found.find(name);
            if (known == found.end()) {
                TImageState state;
                TFound image;
                image.Missing = !states.StateOf(name, WithTrailingSlash(imageDir) + name, state);
                image.OnDisc = !image.Missing && states.OnSomeDisc(name, state);
                known = found.emplace(name, image).first;
            }
            // Every album listing an unrecorded photo gets its own entry, sharing the one result.
            if (!known->second.OnDisc)
                photos.push_back({album, entry.Photo, known->second.Missing});
        }
    return photos;
}

TRecordedDisc DiscForRecord(const std::string& volumeId, const std::string& medium,
                            const std::vector<std::string>& names, const std::string& imageDir,
                            const TDiscRecord& record) {
    const TImageStates states(record);
    TRecordedDisc disc{volumeId, RecordDateNow(), medium, {}};
    disc.Photos.reserve(names.size());
    for (const std::string& name : names) {
        TRecordedPhoto photo{name, {}};
        // A photo whose image cannot be stat'ed or hashed now is dropped from the disc without an
        // error.
        if (states.StateOf(name, WithTrailingSlash(imageDir) + name, photo.Image))
            disc.Photos.push_back(std::move(photo));
    }
    return disc;
}

bool RecordWrittenDisc(const std::string& albumDir, const std::string& imageDir,
                       const std::string& volumeId, const std::string& medium,
                       const std::vector<std::string>& names, std::string& error) {
    const std::string path = DiscRecordPath(albumDir);
    TDiscRecord record;
    // If the read fails, the lookup has no recorded states to reuse, so every image is hashed.
    std::string ignored; // an unreadable record only costs reading the images again
    ReadDiscRecord(path, record, ignored);
    const TRecordedDisc disc = DiscForRecord(volumeId, medium, names, imageDir, record);
    // The append is reached only when RecordHolds is false, so a disc already recorded is not
    // added twice.
    return RecordHolds(record, disc) || AppendToDiscRecord(path, disc, error);
}

std::vector<std::string> PhotoNamesOnDisc(const TMCDBurner& burner, const TDiscContent& content) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen, leftOut;
    for (const TLeftOutFile& file : burner.LeftOutFiles())
        leftOut.insert(file.DiscPath);
    for (const TAlbum* album : content.Albums)
        for (const auto& entry : album->Project.Photos()) {
            const std::string name = PhotoDiscName(entry.Photo->FileName);
            // LeftOutFiles gives disc paths with backslashes, hence the "\Images\" prefix. `seen`
            // keeps each name's first place in album and photo order.
            if (!leftOut.count("\\Images\\" + name) && seen.insert(name).second)
                names.push_back(name);
        }
    return names;
}
