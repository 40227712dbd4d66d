/*
 * Prepares what goes onto an album disc and cleans up after the job. TDiscTempFiles makes a
 * private folder per job for the generated autorun.inf, title.txt and Albums.dat, first clearing
 * such folders left by processes that have ended. BuildDiscContent writes those files and inserts
 * them into the burner's tree, together with the viewer, each photo and thumbnail and the optional
 * web pages. EndDiscJob deletes the folder and empties the tree. ImageTargetRefusal keeps an
 * image-file target away from the job's inputs, and the report functions turn left-out files and
 * damaged albums into lines.
 */
#include "disc_content.h"

#include "disc_web.h"
#include "file_names.h"
#include "photo_disc_name.h"
#include "safe_file.h"
#include "temporary_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char kTempFolderPrefix[] = "fotolark-disc-";

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
    if (ReplaceFileContents(path, bytes.data(), bytes.size()) == 0) return true;
    error = "Can't write the temporary file " + path;
    return false;
}

// The process id in a job folder name "fotolark-disc-<pid>-XXXXXX"; 0 for any other name.
long JobFolderOwner(const std::string& name) {
    // Example: for the prefix followed by "1234-ab12cd", the digits before the dash give 1234. The
    // dash must be followed by exactly six characters, and the cap of nine digits keeps the number
    // within what stol can hold.
    const size_t prefix = sizeof kTempFolderPrefix - 1;
    if (name.compare(0, prefix, kTempFolderPrefix) != 0) return 0;
    const size_t dash = name.find('-', prefix);
    if (dash == std::string::npos || dash == prefix || dash - prefix > 9 || name.size() - dash != 7) return 0;
    for (size_t i = prefix; i < dash; ++i)
        if (name[i] < '0' || name[i] > '9') return 0;
    return std::stol(name.substr(prefix, dash - prefix));
}

// Removes the job folders, with their files, that a process of ours left behind when it
// ended in the middle of a job.
void RemoveStaleJobFolders(const std::string& tempFolder) {
    std::error_code error;
    for (fs::directory_iterator it(tempFolder, error), end; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        const long owner = JobFolderOwner(entry.path().filename().string());
        struct stat info {};
        // lstat keeps a link from counting as a folder. Only folders that the effective user owns,
        // and whose owner ProcessHasEnded reports as ended, are touched.
        if (owner == 0 || !ProcessHasEnded(owner) || lstat(entry.path().c_str(), &info) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
            continue;
        const std::string folder = WithTrailingSlash(entry.path().string());
        std::error_code ignored;
        // The job's three named files go first, so that the final fs::remove, which takes only an
        // empty folder, can remove it. Errors are ignored so that the loop goes on to the next
        // folder.
        for (const char* name : {"autorun.inf", "title.txt", "Albums.dat"}) fs::remove(folder + name, ignored);
        RemoveStaleTemporaryFiles(folder);
        fs::remove(folder, ignored);
    }
}

std::string CatalogueBytes(const std::vector<const TAlbum*>& albums) {
    std::ostringstream out(std::ios::binary);
    WriteAlbumCatalogue(out, albums);
    return out.str();
}

// A file or folder as the file system knows it, whatever name or link leads to it.
struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const TFileIdentity&) const = default;
};

std::optional<TFileIdentity> IdentityOf(const std::string& path) {
    struct stat info {};
    // An empty path has no identity, so an unset folder never matches anything.
    if (path.empty() || stat(path.c_str(), &info) != 0) return std::nullopt;
    return TFileIdentity{info.st_dev, info.st_ino};
}

// Every file a job reads: the album files, the layout's photos and thumbnails, the viewer.
std::vector<std::string> InputFiles(const TDiscContent& content) {
    // The viewer is listed first. Every regular file of the album folder counts, not only album
    // files, and each photo gives both its image path and its thumbnail path.
    std::vector<std::string> files{content.ViewerPath};
    std::error_code error;
    if (!content.AlbumDir.empty())
        for (const auto& entry : fs::directory_iterator(content.AlbumDir, error))
            if (entry.is_regular_file(error)) files.push_back(entry.path().string());
    for (const TAlbum* album : content.Albums)
        for (int i = 0; i < album->Project.PhotoCount(); ++i) {
            const std::string name = FileNamePart(album->Project.PhotoAt(i)->FileName);
            files.push_back(WithTrailingSlash(content.ImageDir) + name);
            files.push_back(WithTrailingSlash(content.ThumbDir) + name);
        }
    return files;
}

} // namespace

std::string TDiscTempFiles::SystemTempFolder() {
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    // Falls back to /tmp when the system gives no temporary folder.
    return WithTrailingSlash(error ? "/tmp" : folder.string());
}

bool TDiscTempFiles::Create(const std::string& tempFolder) {
    // Delete drops any folder from an earlier Create on this object before a new one is made.
    Delete();
    RemoveStaleJobFolders(tempFolder);
    std::string pattern = WithTrailingSlash(tempFolder) + kTempFolderPrefix + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp replaces the six X's in place in pattern and creates the folder with owner-only
    // access.
    if (!mkdtemp(pattern.data())) return false;
    FFolder = pattern + "/";
    return true;
}

void TDiscTempFiles::Delete() {
    if (FFolder.empty()) return;
    std::error_code ignored;
    // Errors are ignored, since title.txt exists only for a titled disc and a failed job may have
    // written none of the files.
    for (const std::string& path : {AutorunPath(), TitlePath(), CataloguePath()}) fs::remove(path, ignored);
    fs::remove(FFolder, ignored);
    FFolder.clear();
}

void ApplyBurnerSettings(TMCDBurner& burner) {
    burner.UnderrunProtection = true;
    burner.DoDebug = true;
    burner.ReadSpeed = 0;
    burner.FinalizeDisc = true;
    burner.TestWrite = false;
    burner.ReplaceFile = false;
    burner.PerformOPC = false;
    burner.IdVolume = "Fotolark";
    burner.IdApplication = "Fotolark";
    burner.SetCacheSize(4194304);
    burner.WritePostGap = true;
    burner.JolietFileSystem = true;
    burner.FinalizeTrack = true;
}

std::string ViewerPathFor(const std::string& programFolder) {
    namespace fs = std::filesystem;
    const fs::path folder(programFolder);
    const fs::path candidates[] = {folder / "Resources/Diorama.exe", folder / "../app/Resources/Diorama.exe",
                                   folder / "../share/fotolark/Resources/Diorama.exe"};
    std::error_code error;
    for (const fs::path& candidate : candidates)
        if (fs::exists(candidate, error)) return fs::weakly_canonical(candidate, error).string();
    return candidates[0].string();
}

std::string PhotoImagePath(const TDiscContent& content, const TPhoto& photo) {
    return WithTrailingSlash(content.ImageDir) + PhotoDiscName(photo.FileName);
}

std::string PhotoThumbPath(const TDiscContent& content, const TPhoto& photo) {
    return WithTrailingSlash(content.ThumbDir) + PhotoDiscName(photo.FileName);
}

std::string VolumeIdFor(const std::string& title) {
    return title.empty() ? "Fotolark" : title;
}

bool HasControlCharacters(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // The cast keeps bytes of 0x80 and above, as in UTF-8 titles, from turning negative and
        // counting as control characters.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

std::string ImageTargetRefusal(const std::string& target, const TDiscContent& content) {
    std::error_code error;
    // Each folder above the target (its real path, so ".." and links lead where they point),
    // compared by identity so that another mount of the same folder counts as well.
    const fs::path targetFolder = fs::weakly_canonical(fs::absolute(target, error).parent_path(), error);
    const auto targetFile = IdentityOf(target);
    for (const std::string* folder : {&content.AlbumDir, &content.ThumbDir, &content.ImageDir}) {
        const auto protectedFolder = IdentityOf(*folder);
        if (!protectedFolder) continue;
        if (targetFile == protectedFolder)
            return target + " is " + *folder + ", which holds your albums and photos; "
                   "choose another place for the image file.";
        for (fs::path above = targetFolder;; above = above.parent_path()) {
            if (IdentityOf(above.string()) == protectedFolder)
                return target + " is inside " + *folder + ", which holds your albums and photos; "
                       "choose another place for the image file.";
            // The walk ends after checking the root, or at an empty path for a target that could
            // not be resolved.
            if (above == above.root_path() || above.empty()) break;
        }
    }
    // A target that does not exist cannot be an input. Returning here also keeps it from matching
    // an input that is missing, since two empty identities compare equal.
    if (!targetFile) return {};
    for (const std::string& input : InputFiles(content))
        if (IdentityOf(input) == targetFile)
            return target + " is " + input + ", which goes onto the disc; choose another name for the image file.";
    return {};
}

std::string AutorunText(const std::string& title) {
    // Lines end in CR LF, and without a title the label is the generic viewer name.
    return "[autorun]\r\nopen=Diorama.exe\r\nicon=Diorama.exe\r\nlabel=" +
           (title.empty() ? std::string("Photo Album Viewer") : title) + "\r\n";
}

std::string TitleText(const std::string& title) {
    return title + "\r\n";
}

std::string AddingFileMessage(const std::string& longFileName) {
    return "Adding " + longFileName + " to CD layout";
}

bool BuildDiscContent(TMCDBurner& burner, const TDiscContent& content, const TDiscTempFiles& temp,
                      std::string& error) {
    // The title is checked before any file is written, so a refused title leaves the temporary
    // folder empty.
    if (HasControlCharacters(content.Title)) {
        error = "The title holds a control character, such as a line break";
        return false;
    }
    // Albums.dat and autorun.inf are always written; title.txt is written only with a title,
    // matching the inserts below.
    if (!WriteWholeFile(temp.CataloguePath(), CatalogueBytes(content.Albums), error) ||
        !WriteWholeFile(temp.AutorunPath(), AutorunText(content.Title), error))
        return false;
    if (!content.Title.empty() && !WriteWholeFile(temp.TitlePath(), TitleText(content.Title), error)) return false;

    // The insertion order sets the disc's order: the root files first, then the two folders, then
    // each album's photos as image and thumbnail pairs, and the web pages last.
    burner.InsertFile("\\", temp.AutorunPath(), false);
    if (!content.Title.empty()) burner.InsertFile("\\", temp.TitlePath(), false);
    burner.InsertFileAs("\\", content.ViewerPath, kViewerDiscName);
    burner.InsertFile("\\", temp.CataloguePath(), false);
    burner.CreateDirPath("\\Images");
    burner.CreateDirPath("\\Thumbs");
    // Made meanwhile on another thread, so that the pages hardly lengthen the job.
    std::future<std::vector<TWebPage>> pages = content.WebPages ? MakeWebPagesAhead(content) : std::future<std::vector<TWebPage>>();
    for (const TAlbum* album : content.Albums) {
        for (int i = 0; i < album->Project.PhotoCount(); ++i) {
            const TPhoto& photo = *album->Project.PhotoAt(i);
            burner.InsertFileAs("\\Images", PhotoImagePath(content, photo), PhotoDiscName(photo.FileName));
            burner.InsertFileAs("\\Thumbs", PhotoThumbPath(content, photo), PhotoDiscName(photo.FileName));
        }
    }
    if (content.WebPages) AddWebPages(burner, content, std::move(pages));
    return true;
}

std::vector<std::string> LeftOutReport(const std::vector<TLeftOutFile>& files) {
    std::vector<std::string> lines;
    for (const TLeftOutFile& file : files)
        lines.push_back(file.DiscPath + ": " + LeftOutReasonText(file) + " (" + file.SourcePath + ")");
    // One file gets singular wording, and an empty list gets no count line.
    if (files.size() == 1) lines.push_back("1 file was left out of the disc.");
    else if (!files.empty()) lines.push_back(std::to_string(files.size()) + " files were left out of the disc.");
    return lines;
}

std::vector<std::string> DamagedAlbumsReport(const std::vector<const TAlbum*>& albums) {
    std::vector<std::string> lines;
    for (const TAlbum* album : albums) {
        if (!album->ReadDamaged()) continue;
        const int lost = album->LostPhotos();
        // A negative LostPhotos means the count is unknown.
        const std::string left = lost < 0    ? "photos may be left out."
                                 : lost == 1 ? "1 photo left out."
                                             : std::to_string(lost) + " photos left out.";
        // An untitled album is named by its album file.
        const std::string& name = album->Title.empty() ? album->AlbumFile : album->Title;
        lines.push_back("Album \"" + name + "\" was read damaged: " + left);
    }
    return lines;
}

void EndDiscJob(TMCDBurner& burner, TDiscTempFiles& temp) {
    temp.Delete();
    burner.ClearTree();
}
