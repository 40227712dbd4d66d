/*
 * Imports a folder without the window: checks the folder, registers the picture loaders, finds the
 * storage folders and their albums, picks or creates the target album, runs TFolderImport on this
 * thread, appends the photos, writes the album file and the content index, and prints the summary.
 * The stored names of every album and photo are gathered first, so that new names avoid them.
 */
#include "command_line_import.h"

#include "folder_import.h"
#include "picture_loaders.h"
#include "prefs.h"

#include <QString>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool SameTitle(const std::string& a, const std::string& b) {
    // QString's case-insensitive compare also matches letters beyond ASCII, unlike the folding
    // used for file names.
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

int RunCommandLineImport(const std::string& folder, const std::string& albumTitle, std::ostream& out,
                         std::ostream& err) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        err << "fotolark: " << folder << " is not a folder\n";
        return 1;
    }
    RegisterPlatformPictureLoaders();
    const TStorageFolders folders = StorageFolders(BaseFolder(TPrefs().BaseDir));
    CreateStorageFolders(folders);

    TAlbumList albums = FindAlbums(folders.AlbumDir);
    TAlbum* album = nullptr;
    std::vector<std::string> albumFiles, photoFiles;
    for (const auto& each : albums) {
        albumFiles.push_back(each->AlbumFile);
        // The first album with a matching title is used; later ones with the same title are left
        // alone.
        if (!album && SameTitle(each->Title, albumTitle)) album = each.get();
        for (const TProject::TEntry& entry : each->Project.Photos()) photoFiles.push_back(entry.Photo->FileName);
    }
    if (!album) {
        auto created = std::make_unique<TAlbum>();
        created->Title = albumTitle;
        created->AlbumFile = NewAlbumName(folders.AlbumDir, albumFiles);
        // A new album is placed after every existing one.
        created->Position = static_cast<int32_t>(albums.size());
        album = created.get();
        albums.push_back(std::move(created));
    }

    TContentIndex index(folders.AlbumDir);
    TFolderImport import({folders.ImageDir, folders.ThumbDir, TPrefs().Quality}, index, photoFiles);
    TImportControl control;
    // Runs to the end on this thread; nothing here ever cancels the control.
    const TImportSummary summary = import.Run(folder, control);
    for (auto& photo : control.TakePhotos()) album->AddPhoto(photo.release());
    std::string reason;
    // When nothing was added, no album file is written, so a new album with no photos never
    // reaches the disc.
    if (!summary.Added.empty() && !album->SaveToFile(folders.AlbumDir + album->AlbumFile, &reason)) {
        err << "fotolark: cannot write the album \"" << albumTitle << "\": " << reason << "\n";
        return 1;
    }
    // Saved only after the album was written; a failed album write returns before this.
    index.Save();
    out << ImportSummaryText(summary);
    return 0;
}
