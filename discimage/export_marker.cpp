/*
 * Writes and reads the export marker, a heading line and then one relative path per line, and
 * checks each listed path name by name with lstat from the export folder.
 */
#include "export_marker.h"

#include <sys/stat.h>

#include <fstream>

namespace {

constexpr char kMarkerHeading[] = "Fotolark export";

} // namespace

bool PlainFileBelow(const std::string& folder, const std::string& path) {
    // A NUL would end the name the system sees before the name this check sees.
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return false;
    std::string at = folder;
    // Each name must be non-empty and neither "." nor "..", so "a//b", "./a" and "a/../b" are all
    // refused.
    for (size_t start = 0;;) {
        const size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (name.empty() || name == "." || name == "..") return false;
        at += "/" + name;
        struct stat info {};
        // lstat does not follow links, so a link at any level is neither a folder nor a regular
        // file and fails the walk, as does a missing name.
        if (::lstat(at.c_str(), &info) != 0) return false;
        if (slash == std::string::npos) return S_ISREG(info.st_mode);
        if (!S_ISDIR(info.st_mode)) return false;
        start = slash + 1;
    }
}

std::string ExportMarkerText(const std::set<std::string>& files) {
    std::string text = std::string(kMarkerHeading) + "\n";
    // The set keeps the paths sorted, each once.
    for (const std::string& path : files)
        text += path + "\n";
    return text;
}

bool ReadExportMarker(const std::string& folder, std::set<std::string>& files) {
    const std::string marker = folder + "/" + kExportMarker;
    struct stat info {};
    if (::lstat(marker.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream in(marker, std::ios::binary);
    std::string line;
    // The heading must be the exact first line; a later line that fails PlainFileBelow is dropped
    // without failing the whole marker.
    if (!std::getline(in, line) || line != kMarkerHeading) return false;
    while (std::getline(in, line))
        if (PlainFileBelow(folder, line)) files.insert(line);
    return true;
}
