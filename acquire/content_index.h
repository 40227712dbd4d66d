#pragma once
// What the albums' photos were made from, by the SHA-256 of the bytes: the content of each
// photo's image file, and of the source file an import converted into it. Kept in the file
// "Contents.idx" beside the album files (one "<hash> <image file name>" per line), never in
// the albums themselves, so that a picture is known again however often it is imported.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

using TContentHash = std::string;  // 64 lower-case hex digits

TContentHash HashOfBytes(const std::uint8_t* Data, std::size_t Size);

class TContentIndex {
public:
    // Reads the index of `albumDir`; a missing or damaged file is an empty index.
    explicit TContentIndex(const std::string& albumDir);

    // The contents of the photos named (stored file names), whose files lie in `imageDir`. A
    // photo not yet in the index has its file hashed now (once: it is recorded).
    std::set<TContentHash> KnownContents(const std::string& imageDir, const std::vector<std::string>& photoFiles);

    // Records that the photo stored as `imageFile` holds `hash`, in place of whatever a former
    // photo of that name held.
    void RecordNew(const std::string& imageFile, const TContentHash& hash);
    // Records one more content for it (the source of a converted picture).
    void Record(const std::string& imageFile, const TContentHash& hash);

    // Writes the index (crash-safe); false when it cannot be written.
    bool Save() const;

private:
    std::string FFile;
    std::map<std::string, std::set<TContentHash>> FByFile;
};
