/*
 * Keeps, for each stored image file name, the set of SHA-256 hex digests of the contents it stands
 * for. The constructor loads them from "Contents.idx" in the album folder. KnownContents,
 * RecordNew and Record change only the map in memory, and KnownContents also hashes files it does
 * not find listed. Nothing reaches the disk until Save writes the whole map back.
 */
#include "content_index.h"

#include "file_names.h"
#include "safe_file.h"

#include <openssl/evp.h>

#include <fstream>
#include <sstream>

namespace {

bool IsHash(const std::string& text) {
    // Only 64 lower-case hex digits pass, which is the form HashOfBytes writes; a line with
    // upper-case digits is dropped.
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

TContentHash HashOfBytes(const std::uint8_t* Data, std::size_t Size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(Data, Size, digest, &length, EVP_sha256(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    // Each digest byte becomes two hex digits, high nibble first (0x3A gives "3a"), so SHA-256's
    // 32 bytes give the 64 characters IsHash expects.
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

TContentIndex::TContentIndex(const std::string& albumDir) : FFile(WithTrailingSlash(albumDir) + "Contents.idx") {
    std::ifstream in(FFile);
    std::string line;
    // A line with no space, a bad hash or an empty name is skipped, so a damaged line loses only
    // itself; a missing file leaves the map empty.
    while (std::getline(in, line)) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        // Only the first space splits the line, so a name may itself hold spaces.
        const std::string hash = line.substr(0, space), name = StoredFileName(line.substr(space + 1));
        if (IsHash(hash) && !name.empty()) FByFile[name].insert(hash);
    }
}

std::set<TContentHash> TContentIndex::KnownContents(const std::string& imageDir,
                                                     const std::vector<std::string>& photoFiles) {
    std::set<TContentHash> known;
    for (const std::string& stored : photoFiles) {
        const std::string name = StoredFileName(stored);
        if (name.empty()) continue;
        auto found = FByFile.find(name);
        // A file that cannot be opened is skipped without being recorded, so a later call tries it
        // again.
        if (found == FByFile.end()) {
            std::ifstream file(WithTrailingSlash(imageDir) + name, std::ios::binary);
            if (!file) continue;
            std::ostringstream bytes;
            bytes << file.rdbuf();
            const std::string data = bytes.str();
            found = FByFile.emplace(name, std::set<TContentHash>{HashOfBytes(
                                              reinterpret_cast<const std::uint8_t*>(data.data()), data.size())}).first;
        }
        // A converted photo adds both its JPEG's hash and its source's hash.
        known.insert(found->second.begin(), found->second.end());
    }
    return known;
}

void TContentIndex::RecordNew(const std::string& imageFile, const TContentHash& hash) {
    // The whole set is replaced, so a new photo reusing a name drops the former photo's contents.
    FByFile[StoredFileName(imageFile)] = {hash};
}

void TContentIndex::Record(const std::string& imageFile, const TContentHash& hash) {
    FByFile[StoredFileName(imageFile)].insert(hash);
}

bool TContentIndex::Save() const {
    std::string text;
    for (const auto& [name, hashes] : FByFile)
        for (const TContentHash& hash : hashes) text += hash + ' ' + name + '\n';
    // Any result other than 0 counts as a failure.
    return ReplaceFileContents(FFile, text.data(), text.size()) == 0;
}
