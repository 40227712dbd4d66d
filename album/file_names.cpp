/*
 * Splits '/'-separated paths into folder and name parts, gives names a JPEG extension, keeps the
 * set of names used in a folder, and reduces names stored in albums to a usable file name or "".
 * StoredFilePath builds on StoredFileName, which builds on FileNamePart. TNamesInFolder folds both
 * the names it stores and the names it is asked about, so the two always compare alike.
 */
#include "file_names.h"

#include <filesystem>

namespace {

// Only ASCII a to z change; every other byte, including those of UTF-8 letters, is left as it is,
// so "é" and "É" count as different names.
std::string Folded(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

} // namespace

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string WithJpegExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    // A dot before the last '/' belongs to a folder, not to the name: "a.b/scan" has no extension
    // and becomes "a.b/scan.jpg".
    const bool hasExtension = dot != std::string::npos && name.find('/', dot) == std::string::npos;
    const std::string extension = hasExtension ? Folded(name.substr(dot)) : std::string();
    // "IMG.JPEG" folds to ".JPEG" and is kept; "scan." has the extension "." and becomes
    // "scan.jpg".
    if (extension == ".JPG" || extension == ".JPEG") return name;
    return (hasExtension ? name.substr(0, dot) : name) + ".jpg";
}

std::string WithTrailingSlash(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + '/';
}

TNamesInFolder::TNamesInFolder(const std::string& folder) {
    std::error_code error;
    // With the error_code overload, a folder that cannot be opened leaves the set empty instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        FFolded.insert(Folded(entry.path().filename().string()));
}

bool TNamesInFolder::IsTaken(const std::string& name) const {
    return FFolded.count(Folded(name)) != 0;
}

void TNamesInFolder::Take(const std::string& name) {
    FFolded.insert(Folded(name));
}

std::string StoredFileName(const std::string& storedName) {
    const std::string name = FileNamePart(storedName);
    // "album/" gives an empty name part and so counts as damaged.
    const bool damaged = name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos;
    return damaged ? std::string() : name;
}

std::string StoredFilePath(const std::string& folder, const std::string& storedName) {
    const std::string name = StoredFileName(storedName);
    return name.empty() ? std::string() : WithTrailingSlash(folder) + name;
}
