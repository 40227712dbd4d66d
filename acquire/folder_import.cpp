/*
 * Imports the pictures under a folder. Run takes the albums' known hashes from the content index
 * and lists the pictures by date with PicturesUnder. It then reads and hashes each file, skipping
 * any content already known, including content imported earlier in the same run. ImportOne writes
 * the image and thumbnail files and records the hash in the index, and Run passes the finished
 * photo to the control. Files are written without a flush of their own, and FlushFolders syncs
 * both folders once after the loop, whether it ended normally or was cancelled.
 */
#include "folder_import.h"

#include "file_io.h"
#include "jpeg_io.h"
#include "file_names.h"
#include "photo_facts.h"
#include "photo_writer.h"
#include "picture_file.h"
#include "prefs.h"
#include "safe_file.h"
#include "source_metadata.h"
#include "thumbnailer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The limit counts bytes, not characters.
constexpr std::size_t kMaxCaption = 40;  // as the Photo Properties dialog allows

bool IsHidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

std::string LocalTimeText(std::time_t time) {
    std::tm parts{};
    localtime_r(&time, &parts);
    char text[32];
    // The format always yields 19 characters, the length SortDate accepts from a photo's own date.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// "2024-05-17 14:03:21": the date the photo was taken, else the file's modification time.
std::string SortDate(const fs::path& file) {
    std::string date;
    if (HoldsJpegData(file.string())) {
        date = PhotoDateTaken(file.string());  // reads the header only
    } else {
        try {
            const std::vector<std::uint8_t> bytes = ReadWholeFile(file.string());
            date = PhotoFactsOf(SourceMetadata(bytes.data(), bytes.size())).DateTaken;
        } catch (const std::exception&) {
            // unreadable: sorted by its file time, and reported when its turn comes
        }
    }
    // Any date that is not exactly 19 characters, empty included, falls back to the file's
    // modification time.
    if (date.size() == 19) return date;
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return "9999";  // sorted last
    return LocalTimeText(status.st_mtime);
}

// The file's base name, cut to the caption's length without splitting a UTF-8 character.
std::string CaptionOf(const std::string& source) {
    // The stem drops the folder and the last extension.
    std::string caption = fs::path(source).stem().string();
    if (caption.size() <= kMaxCaption) return caption;
    // The cut steps back over UTF-8 continuation bytes (10xxxxxx) so that it lands on a
    // character's first byte. For example, if a 3-byte character starts at byte 39, then byte 40
    // is a continuation byte, end moves back to 39, and the caption keeps 39 bytes.
    std::size_t end = kMaxCaption;
    while (end > 0 && (static_cast<unsigned char>(caption[end]) & 0xC0) == 0x80) --end;
    return caption.substr(0, end);
}

void RemoveQuietly(const std::string& file) {
    // A file that does not exist or cannot be removed is ignored.
    std::error_code ignored;
    fs::remove(file, ignored);
}

// A new file, written whole without a flush of its own: an import writes hundreds of them
// and flushes the file system once at its end (FlushFolders). It is made exclusively (a
// planted link is never followed); a stale file of that name, such as the thumbnail of a
// photo removed long ago, is replaced.
void WriteNewFile(const std::string& file, const std::vector<std::uint8_t>& data) {
    ::unlink(file.c_str());
    // O_EXCL makes open fail if anything appears at the name after the unlink, so data never goes
    // into an existing file or through a link.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool written = fd >= 0 && WriteAll(fd, data.data(), data.size());
    // errno is kept before close can overwrite it.
    const int error = errno;
    if (fd >= 0 && ::close(fd) != 0) written = false;
    if (!written) throw std::runtime_error("Cannot write " + file + ": " + std::strerror(error));
}

// What the import wrote, made durable in one go.
void FlushFolders(const TImportPlace& place) {
    // syncfs flushes the whole file system holding each folder; a folder that cannot be opened is
    // skipped without an error.
    for (const std::string& folder : {place.ImageDir, place.ThumbDir}) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        (void)::syncfs(fd);
        ::close(fd);
    }
}

} // namespace

std::string ImportSummaryText(const TImportSummary& Summary) {
    std::string text;
    if (Summary.Cancelled) text += "The import was cancelled; the pictures imported until then stay in the album.\n";
    text += "Added: " + std::to_string(Summary.Added.size()) + "\n";
    text += "Already in albums: " + std::to_string(Summary.AlreadyInAlbums.size()) + "\n";
    text += "Unreadable: " + std::to_string(Summary.Unreadable.size()) + "\n";
    for (const auto& [file, reason] : Summary.Unreadable) text += "  " + file + ": " + reason + "\n";
    return text;
}

std::vector<std::string> PicturesUnder(const std::string& Folder) {
    std::vector<std::pair<std::string, std::string>> dated;  // sort date, path
    std::error_code error;
    fs::recursive_directory_iterator it(Folder, fs::directory_options::skip_permission_denied, error), end;
    // The first error ends the walk; the pictures found up to then are still returned.
    for (; !error && it != end; it.increment(error)) {
        if (IsHidden(it->path())) {
            // A hidden folder is not descended into.
            if (it->is_directory(error)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(error) && HasPictureFileExtension(it->path().string()))
            dated.emplace_back(SortDate(it->path()), it->path().string());
    }
    // The pairs sort by date text, then by path, and the fixed-width "YYYY-MM-DD HH:MM:SS" text
    // sorts in time order.
    std::sort(dated.begin(), dated.end());
    std::vector<std::string> files;
    for (auto& [date, path] : dated) files.push_back(std::move(path));
    return files;
}

TFolderImport::TFolderImport(TImportPlace place, TContentIndex& index, std::vector<std::string> photoFiles)
    : FPlace(std::move(place)), FIndex(index), FPhotoFiles(std::move(photoFiles)) {}

TImportSummary TFolderImport::Run(const std::string& Folder, TImportControl& control) {
    TImportSummary summary;
    // A first report of 0 of 0 with no current file goes out before the index check and the folder
    // scan, which may have to read many files.
    control.Report(0, 0, {});
    // This may hash album photos not yet listed in the index, which adds them to the index.
    std::set<TContentHash> known = FIndex.KnownContents(FPlace.ImageDir, FPhotoFiles);
    const std::vector<std::string> files = PicturesUnder(Folder);
    const int total = int(files.size());
    for (int i = 0; i < total; ++i) {
        // Cancellation is checked only between files, so the picture under way is always finished.
        if (control.Cancelled()) {
            summary.Cancelled = true;
            break;
        }
        const std::string& source = files[std::size_t(i)];
        control.Report(i, total, source);
        try {
            const std::vector<std::uint8_t> bytes = ReadWholeFile(source);
            const TContentHash hash = HashOfBytes(bytes.data(), bytes.size());
            // Because each imported hash is added below, a second copy in the same folder is also
            // counted as already in the albums.
            if (known.count(hash)) {
                summary.AlreadyInAlbums.push_back(source);
            } else {
                // If ImportOne throws, its hash is not added and the file is counted as
                // unreadable.
                control.Deliver(ImportOne(source, bytes, hash));
                known.insert(hash);
                summary.Added.push_back(source);
            }
        } catch (const std::exception& error) {
            summary.Unreadable.emplace_back(source, error.what());
        }
    }
    // The flush also runs after a cancel, so the photos delivered so far are on disk.
    FlushFolders(FPlace);
    // The final report is sent only when every file was handled.
    if (!summary.Cancelled) control.Report(total, total, {});
    return summary;
}

std::unique_ptr<TPhoto> TFolderImport::ImportOne(const std::string& source, const std::vector<std::uint8_t>& bytes,
                                                 const TContentHash& hash) {
    // A JPEG that is copied as it is still gets decoded, because the thumbnail is made from the
    // decoded pixels and an empty picture is rejected.
    const TBitmap32 picture = LoadPictureFile(source);
    if (picture.Empty()) throw std::runtime_error("The picture has no pixels.");
    std::string name = WithJpegExtension(FileNamePart(source));
    // When the source's name with a JPEG extension is already taken in the image folder,
    // NextImageName supplies another one.
    if (TNamesInFolder(FPlace.ImageDir).IsTaken(name)) name = FileNamePart(NextImageName(FPlace.ImageDir));
    // The folders are joined to the name directly, so ImageDir and ThumbDir must end with a
    // separator.
    const std::string image = FPlace.ImageDir + name, thumb = FPlace.ThumbDir + name;

    auto photo = std::make_unique<TPhoto>();
    photo->FileName = name;
    photo->Caption = CaptionOf(source);
    try {
        // A JPEG is kept as it is; another format becomes a JPEG with the source's metadata.
        const bool copy = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
        const std::vector<std::uint8_t> jpeg = copy ? std::vector<std::uint8_t>()
                                                    : EncodePhotoJpeg(picture, FPlace.Quality, bytes, std::nullopt);
        const std::vector<std::uint8_t>& written = copy ? bytes : jpeg;
        WriteNewFile(image, written);
        TBitmap32 thumbnail;
        if (!AlbumThumbnailer().MakeThumbnail(picture, thumbnail)) throw std::runtime_error("The picture has no pixels.");
        const std::vector<std::uint8_t> thumbJpeg = EncodeJpeg(thumbnail, kThumbnailQuality);
        WriteNewFile(thumb, thumbJpeg);
        photo->ImageSize = static_cast<int32_t>(written.size());
        photo->ThumbSize = static_cast<int32_t>(thumbJpeg.size());
    } catch (...) {
        RemoveQuietly(image);
        RemoveQuietly(thumb);
        throw;
    }
    // The hash is recorded only once both files are written.
    FIndex.RecordNew(name, hash);
    return photo;
}
