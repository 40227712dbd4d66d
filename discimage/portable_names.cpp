/*
 * Checks that a folder title and every relative path of a listing can be written to a FAT32 or
 * exFAT drive. Each single name is tested against the characters, endings and length those systems
 * refuse. Each path is compared, with ASCII letters folded, to the paths seen before it, and with
 * `fat32` each file's size is compared to the 4 GiB limit. The first problem found is returned as
 * a sentence; empty means none.
 */
#include "portable_names.h"

#include <cstring>
#include <map>

namespace {

// UTF-16 code units of a UTF-8 name: what the 255-character limit of those systems counts.
size_t Utf16Length(const std::string& name) {
    size_t units = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Counts only lead bytes. A lead of 0xF0 or more starts a character beyond 16 bits, which
        // takes a surrogate pair: "a😀" counts 1 + 2 = 3.
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Letter case folded as those systems compare names (ASCII letters; others compare as they are).
std::string Folded(const std::string& path) {
    std::string folded = path;
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

std::string NameOf(const std::string& path) {
    // Without a '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

} // namespace

std::string PortableNameFault(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return "is not a file name";
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return "holds a control character";
        // A NUL byte was already refused as a control character, so strchr never gets to match its
        // own terminator here.
        if (std::strchr(":*?\"<>|\\", c)) return std::string("holds the character ") + c;
    }
    if (name.back() == ' ' || name.back() == '.') return "ends with a blank or a dot";
    if (Utf16Length(name) > 255) return "is longer than 255 characters";
    return {};
}

std::string PortableListingProblem(const std::string& folderName, const TTreeListing& listing,
                                   bool fat32) {
    const std::string advice = "; USB sticks and Windows do not allow that.";
    if (const std::string fault = PortableNameFault(folderName); !fault.empty())
        return "The folder name \"" + folderName + "\" " + fault + advice +
               " Choose another title.";
    std::map<std::string, std::string> seen; // folded path -> the path
    auto check = [&](const std::string& path) -> std::string {
        if (const std::string fault = PortableNameFault(NameOf(path)); !fault.empty())
            return "The name of " + path + " " + fault + advice;
        // The map is keyed by the whole folded path, so "Images/a.jpg" and "IMAGES/A.JPG" clash
        // while one name in two folders does not. Folders and files share the map, so a file can
        // also clash with a folder.
        const auto [at, fresh] = seen.emplace(Folded(path), path);
        if (!fresh) return path + " and " + at->second + " differ only in letter case" + advice;
        return {};
    };
    for (const std::string& folder : listing.Folders)
        if (std::string problem = check(folder); !problem.empty()) return problem;
    for (const TListedFile& file : listing.Files) {
        if (std::string problem = check(file.Path); !problem.empty()) return problem;
        // The limit counts as too large: 4294967296 bytes fails, one byte less passes.
        if (fat32 && file.Size >= kFat32FileLimit)
            return file.Path + " is 4 GiB or larger, too large for a FAT32 drive.";
    }
    return {};
}
