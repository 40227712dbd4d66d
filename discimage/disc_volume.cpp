/*
 * Reads an ISO 9660 volume into TDiscVolume's compact tables and answers name lookups on them.
 * ReadDiscVolume scans the volume descriptors and picks the Joliet root when there is one, else
 * the primary root. It hands that root to TVolumeTreeReader, which walks the directories breadth
 * first through ReadExtent and ReadRetrying. The reader appends every name to one shared byte
 * string and every folder and file to vectors that refer to their parent by number. The four
 * open-addressing indexes, exact and case-folded for folders and for files, are built only once
 * the tree is complete; Find then resolves a folder path level by level and then the file in it.
 */
#include "disc_volume.h"

#include "joliet_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <unordered_set>

namespace {

// Each single block that failed inside a longer read is tried this many times before it is
// zero-filled and counted as unreadable.
constexpr int kReadAttempts = 3;
constexpr int kMaxDescriptors = 32;          // descriptors looked at before giving up on a terminator
// 32 MiB; a directory extent above this is refused before any of it is read, so a forged size
// never leads to a large read.
constexpr uint32_t kMaxDirectoryBytes = 32u << 20;
constexpr size_t kMaxEntries = 2000000;
constexpr int kMaxDepth = 64;

// The little-endian half of an ISO 9660 both-endian field; the top byte is widened first so that
// shifting it by 24 does not overflow a signed int.
uint32_t Little32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

// Folds only ASCII letters, byte by byte, so the UTF-8 bytes of Joliet names pass through
// unchanged and never match in another case.
char FoldedChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualFolded(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldedChar(x) == FoldedChar(y);
           });
}

// The folder number is mixed into the starting value, so equal names in different folders land in
// different slots. With `folded`, the case-folded bytes are hashed, so names that EqualFolded
// treats as equal hash alike. The last step folds high bits into the low ones, the only ones the
// slot mask keeps.
size_t NameHash(uint32_t folder, std::string_view name, bool folded) {
    uint64_t hash = 14695981039346656037ull ^ folder;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(folded ? FoldedChar(c) : c)) * 1099511628211ull;
    return static_cast<size_t>(hash ^ hash >> 29);
}

bool EqualNames(std::string_view a, std::string_view b, bool folded) {
    return folded ? EqualFolded(a, b) : a == b;
}

// A Joliet identifier (UCS-2, big-endian) as UTF-8.
std::string FromUcs2(const unsigned char* p, size_t bytes) {
    std::string text;
    // Two bytes per character, high byte first; an odd trailing byte is dropped, and each 16-bit
    // unit is passed on as one char32_t.
    for (size_t i = 0; i + 1 < bytes; i += 2) AppendUtf8(text, static_cast<char32_t>(p[i] << 8 | p[i + 1]));
    return text;
}

// A file identifier without its version (";1") and, for names without extension, the dot.
std::string FileName(std::string name) {
    // For example "A.JPG;1" becomes "A.JPG" and "README.;1" becomes "README"; only from the last
    // semicolon on, and one trailing dot, are removed.
    const size_t version = name.rfind(';');
    if (version != std::string::npos) name.erase(version);
    if (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

bool IsJolietDescriptor(const unsigned char* d) {
    // A supplementary descriptor (type 2) whose escape sequence at bytes 88 to 90 names one of the
    // three Joliet UCS-2 levels.
    return d[0] == 2 && d[88] == '%' && d[89] == '/' && (d[90] == '@' || d[90] == 'C' || d[90] == 'E');
}

} // namespace

// Reads the directories breadth first into the volume's tables.
class TVolumeTreeReader {
public:
    TVolumeTreeReader(TBlockSource& source, TDiscVolume& volume, std::string& error)
        : FSource(source), FVolume(volume), FError(error) {}

    // Folder 0 is the root and its own parent, which is where FolderPath stops. The root record
    // gives the extent start at byte 2 and the length at byte 10. Subfolders go to the back of
    // `pending`, so the walk is breadth first, and the first failing directory ends it with FError
    // set.
    bool ReadTree(const unsigned char* rootRecord) {
        FVolume.FFolders.push_back({0, 0, 0});
        std::deque<TDirectory> pending{{0, Little32(rootRecord + 2), Little32(rootRecord + 10), 0}};
        while (!pending.empty()) {
            const TDirectory dir = pending.front();
            pending.pop_front();
            if (!ReadDirectory(dir, pending)) return false;
        }
        return true;
    }

private:
    struct TDirectory {
        uint32_t Folder, Start, Size;
        int Depth;
    };

    // Names the directory by the path read so far; the root, whose path is empty, appears as a
    // single backslash.
    bool Fail(const TDirectory& dir, const std::string& why) {
        const std::string path = FVolume.FolderPath(dir.Folder);
        FError = "the directory " + (path.empty() ? std::string("\\") : path) + " " + why;
        return false;
    }

    // The name bytes of an entry, added to the volume's.
    uint32_t AddName(const std::string& name) {
        // Names are never shared or removed: each entry gets a fresh offset at the current end of
        // FNames, so earlier offsets stay valid as it grows.
        const auto at = static_cast<uint32_t>(FVolume.FNames.size());
        FVolume.FNames += name;
        return at;
    }

    bool ReadDirectory(const TDirectory& dir, std::deque<TDirectory>& pending) {
        // All four checks run before any block is read. Depth and the set of visited start blocks
        // stop endless nesting and loops; the size cap and the end check stop reads of forged
        // extents.
        if (dir.Depth > kMaxDepth) return Fail(dir, "lies deeper than " + std::to_string(kMaxDepth) + " levels");
        if (!FVisited.insert(dir.Start).second) return Fail(dir, "loops back to a directory read before");
        if (dir.Size > kMaxDirectoryBytes) return Fail(dir, "is too large to be real");
        // Rounded up to whole 2048-byte blocks; the 64-bit sum below does not wrap for a start
        // near 2^32.
        const uint32_t blocks = (dir.Size + 2047) / 2048;
        if (uint64_t(dir.Start) + blocks > FVolume.End) return Fail(dir, "lies past the end of the volume");
        std::string data;
        if (!ReadExtent(FSource, dir.Start, dir.Size, data)) return Fail(dir, "cannot be read");
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
        for (size_t at = 0; at < dir.Size;) {
            const size_t length = bytes[at];
            if (length == 0) {  // the rest of this block is unused
                // For example at 100 the next record is looked for at 2048, and at 2048 the jump
                // goes to 4096.
                at = (at / 2048 + 1) * 2048;
                continue;
            }
            // The name length is read only when the fixed 33 bytes fit in the directory; otherwise
            // 0 lets the next check fail, since a length of at least 34 then overruns the
            // directory.
            const size_t nameLength = at + 33 <= dir.Size ? bytes[at + 32] : 0;
            // A record needs its 33 fixed bytes plus at least one name byte, must hold its whole
            // name, may not cross a block boundary and may not run past the directory's size.
            if (length < 34 || 33 + nameLength > length || at % 2048 + length > 2048 || at + length > dir.Size)
                return Fail(dir, "holds a damaged record");
            const unsigned char* record = bytes + at;
            at += length;
            if (nameLength == 1 && (record[33] == 0 || record[33] == 1)) continue;  // itself, its parent
            // Counted across the whole tree, not per directory.
            if (++FEntries > kMaxEntries) return Fail(dir, "holds more entries than a disc can");
            const std::string name = FileName(FVolume.Joliet ? FromUcs2(record + 33, nameLength)
                                                             : std::string(reinterpret_cast<const char*>(record + 33), nameLength));
            const uint32_t start = Little32(record + 2) + record[1];  // after any extended attributes
            const uint32_t size = Little32(record + 10);
            const auto nameSize = static_cast<uint32_t>(name.size());
            // Flag bit 0x02 marks a directory. It is queued with the number it will have once
            // pushed, which is why that number is taken before push_back.
            if (record[25] & 0x02) {
                pending.push_back({static_cast<uint32_t>(FVolume.FFolders.size()), start, size, dir.Depth + 1});
                FVolume.FFolders.push_back({dir.Folder, AddName(name), nameSize});
                continue;
            }
            TVolumeFile file{dir.Folder, AddName(name), nameSize, start, size, nullptr};
            // A damaged file is still listed, so that Find and PathOf know it, and Damage says why
            // its data cannot be used; flag 0x80 means the file continues in a further record.
            if (record[25] & 0x80) file.Damage = "it is recorded in several extents";
            else if (uint64_t(start) + (uint64_t(size) + 2047) / 2048 > FVolume.End)
                file.Damage = "it lies past the end of the volume";
            FVolume.FFiles.push_back(file);
        }
        return true;
    }

    TBlockSource& FSource;
    TDiscVolume& FVolume;
    std::string& FError;
    std::unordered_set<uint32_t> FVisited;
    size_t FEntries = 0;
};

// A failed open leaves FFd negative, which IsOpen reports; only an open file gets the sequential
// hint.
TImageFileBlocks::TImageFileBlocks(const std::string& path) : FFd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (FFd >= 0) (void)posix_fadvise(FFd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

TImageFileBlocks::~TImageFileBlocks() {
    if (FFd >= 0) close(FFd);
}

// pread may return fewer bytes than asked, hence the loop. The off_t arithmetic keeps offsets of
// blocks from 2^21 on from overflowing 32 bits.
bool TImageFileBlocks::Read(uint32_t first, uint32_t count, char* buffer) {
    const size_t size = size_t(count) * 2048;
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(FFd, buffer + done, size - done, off_t(first) * 2048 + off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // a read error, or the file ends before the blocks
        done += size_t(got);
    }
    return true;
}

// Returns 0 when the whole stretch reads in one call. Otherwise each block is tried alone up to
// kReadAttempts times, so one bad block costs only itself; blocks already read by the failed bulk
// call are read again.
uint32_t ReadRetrying(TBlockSource& source, uint32_t first, uint32_t count, char* buffer) {
    if (source.Read(first, count, buffer)) return 0;
    uint32_t unreadable = 0;
    for (uint32_t block = 0; block < count; ++block) {
        char* at = buffer + size_t(block) * 2048;
        bool read = false;
        for (int attempt = 0; attempt < kReadAttempts && !read; ++attempt) read = source.Read(first + block, 1, at);
        if (!read) {
            std::memset(at, 0, 2048);
            ++unreadable;
        }
    }
    return unreadable;
}

bool ReadExtent(TBlockSource& source, uint32_t start, uint32_t size, std::string& bytes) {
    // For example a size of 5000 gives 3 blocks: the buffer is filled to 6144 bytes and then cut
    // to 5000. The 64-bit sum keeps a size near 2^32 from wrapping to zero blocks.
    const uint32_t blocks = static_cast<uint32_t>((uint64_t(size) + 2047) / 2048);
    bytes.clear();
    for (uint32_t at = 0; at < blocks; at += source.MaxReadBlocks()) {
        const uint32_t count = std::min(source.MaxReadBlocks(), blocks - at);
        bytes.resize(size_t(at + count) * 2048);
        // Any unreadable block ends the read with false, so a directory is never parsed from
        // zero-filled blocks.
        if (ReadRetrying(source, start + at, count, bytes.data() + size_t(at) * 2048) > 0) return false;
    }
    bytes.resize(size);
    return true;
}

std::string TDiscVolume::FolderPath(uint32_t folder) const {
    std::vector<uint32_t> levels;
    // Collects the chain from `folder` up to the root (the root excluded), then appends the names
    // from the top down; for the root itself the path is empty.
    for (uint32_t at = folder; at != 0; at = FFolders[at].Folder) levels.push_back(at);
    std::string path;
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        path.append("\\").append(NameOf(FFolders[*level].NameAt, FFolders[*level].NameSize));
    return path;
}

std::string TDiscVolume::PathOf(const TVolumeFile& file) const {
    return FolderPath(file.Folder) + "\\" + std::string(NameOf(file.NameAt, file.NameSize));
}

template <typename T>
int64_t TDiscVolume::Lookup(const TNameIndex& index, const std::vector<T>& entries, uint32_t folder,
                            std::string_view name) const {
    // An index not yet built has no slots and finds nothing.
    if (index.Slots.empty()) return -1;
    const size_t mask = index.Slots.size() - 1;
    // Linear probing from the hashed slot, over stored values that are entry numbers plus one. A 0
    // marks an empty slot and ends the search; BuildIndex keeps at least a third of the slots
    // empty, so the loop always meets one.
    for (size_t slot = NameHash(folder, name, index.Folded) & mask; index.Slots[slot] != 0; slot = (slot + 1) & mask) {
        const T& entry = entries[index.Slots[slot] - 1];
        if (entry.Folder == folder && EqualNames(NameOf(entry.NameAt, entry.NameSize), name, index.Folded))
            return index.Slots[slot] - 1;
    }
    return -1;
}

template <typename T>
int64_t TDiscVolume::Lookup(const TNameIndex& exact, const TNameIndex& folded, const std::vector<T>& entries,
                            uint32_t folder, std::string_view name) const {
    const int64_t found = Lookup(exact, entries, folder, name);
    // The exact index is asked first: with both "a.jpg" and "A.JPG" in one folder, a request for
    // "A.JPG" gets that file, not the first case-folded match.
    return found >= 0 ? found : Lookup(folded, entries, folder, name);
}

template <typename T>
void TDiscVolume::BuildIndex(TNameIndex& index, const std::vector<T>& entries) {
    // The size is the smallest power of two, at least 2, that reaches one and a half times the
    // entry count. For 5 entries that is 5 + 2 = 7, so 8 slots. At most two thirds of the slots
    // fill, and the power of two lets `& (size - 1)` replace a modulo.
    size_t size = 2;
    while (size < entries.size() + entries.size() / 2) size *= 2;
    index.Slots.assign(size, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string_view name = NameOf(entries[i].NameAt, entries[i].NameSize);
        // The lookup goes to the index under construction, so a later entry with the same folder
        // and name, compared as this index compares, is left out.
        if (Lookup(index, entries, entries[i].Folder, name) >= 0) continue;  // the first of a name stands
        size_t slot = NameHash(entries[i].Folder, name, index.Folded) & (size - 1);
        while (index.Slots[slot] != 0) slot = (slot + 1) & (size - 1);
        index.Slots[slot] = static_cast<uint32_t>(i + 1);
    }
}

const TVolumeFile* TDiscVolume::Find(std::string_view folder, std::string_view name) const {
    int64_t at = 0;  // the root
    while (!folder.empty() && at >= 0) {
        // One leading separator is dropped per level, and empty levels from doubled or trailing
        // backslashes are skipped, so "\Images\" and "Images" reach the same folder. The loop ends
        // early once a level is not found.
        if (folder.front() == '\\') folder.remove_prefix(1);
        const std::string_view level = folder.substr(0, folder.find('\\'));
        folder.remove_prefix(level.size());
        if (!level.empty()) at = Lookup(FFolderNames, FFoldedFolderNames, FFolders, static_cast<uint32_t>(at), level);
    }
    if (at < 0) return nullptr;
    // The file name is looked up whole, never split, since names may hold backslashes.
    const int64_t file = Lookup(FFileNames, FFoldedFileNames, FFiles, static_cast<uint32_t>(at), name);
    return file < 0 ? nullptr : &FFiles[file];
}

bool ReadDiscVolume(TBlockSource& source, uint32_t sessionStart, TDiscVolume& volume, std::string& error) {
    // Reset first, so a failed read leaves an empty volume rather than an earlier volume's tables.
    volume = TDiscVolume{};
    unsigned char block[2048];
    unsigned char primary[2048], joliet[2048];
    bool havePrimary = false, haveJoliet = false;
    for (int i = 0; i < kMaxDescriptors; ++i) {
        // Descriptors start at block 16 of the session; one unreadable descriptor block fails the
        // whole read.
        if (ReadRetrying(source, sessionStart + 16 + i, 1, reinterpret_cast<char*>(block)) > 0) {
            error = "the volume descriptors cannot be read";
            return false;
        }
        // The sequence ends at the first block without the standard identifier, or at the
        // terminator (type 255); only the first primary and the first Joliet descriptor are kept.
        if (std::memcmp(block + 1, "CD001", 5) != 0 || block[0] == 255) break;
        if (block[0] == 1 && !havePrimary) std::memcpy(primary, block, 2048), havePrimary = true;
        if (IsJolietDescriptor(block) && !haveJoliet) std::memcpy(joliet, block, 2048), haveJoliet = true;
    }
    if (!havePrimary) {
        error = "this is no ISO 9660 volume";
        return false;
    }
    volume.Joliet = haveJoliet;
    // The volume space size at byte 80 becomes End, against which every extent is checked.
    volume.End = Little32(primary + 80);
    volume.VolumeId.assign(reinterpret_cast<const char*>(primary + 40), 32);
    // Trailing blanks are cut; an all-blank identifier gives npos + 1 = 0 and so becomes empty.
    volume.VolumeId.erase(volume.VolumeId.find_last_not_of(' ') + 1);
    const unsigned char* descriptor = haveJoliet ? joliet : primary;
    // The root directory record starts at byte 156 of the chosen descriptor, and names are decoded
    // as UCS-2 by the Joliet flag set just above.
    if (!TVolumeTreeReader(source, volume, error).ReadTree(descriptor + 156)) return false;
    // Built only after the tree is complete, because the table sizes depend on the final entry
    // counts.
    for (TDiscVolume::TNameIndex* index : {&volume.FFolderNames, &volume.FFoldedFolderNames})
        volume.BuildIndex(*index, volume.FFolders);
    for (TDiscVolume::TNameIndex* index : {&volume.FFileNames, &volume.FFoldedFileNames})
        volume.BuildIndex(*index, volume.FFiles);
    return true;
}
