/*
 * Lists the photos of every album that the record of discs does not hold, one line each on stdout,
 * with warnings on stderr. The base folder comes from --base or from the settings. A record that
 * cannot be read at all ends the command with exit 1.
 */
#include "not_on_disc_command.h"

#include "photos_on_disc.h"

#include "file_names.h"
#include "prefs.h"

#include <iostream>

int RunNotOnDisc(const TDiscOptions& options) {
    const std::string base =
        options.BaseDir.empty() ? BaseFolder(TPrefs().BaseDir) : WithTrailingSlash(options.BaseDir);
    const TStorageFolders folders = StorageFolders(base);
    TDiscRecord record;
    std::string error;
    if (!ReadDiscRecord(DiscRecordPath(folders.AlbumDir), record, error)) {
        std::cerr << "fotolark-disc: " << error << "\n";
        return 1;
    }
    // Damaged lines do not stop the command: the photos they named simply count as on no disc.
    if (record.DamagedLines > 0)
        std::cerr << "fotolark-disc: warning: " << record.DamagedLines << " line(s) of "
                  << DiscRecordPath(folders.AlbumDir)
                  << " cannot be read; the photos they named count as on no disc\n";
    const TAlbumList albums = FindAlbums(folders.AlbumDir);
    std::vector<const TAlbum*> all;
    for (const auto& album : albums)
        all.push_back(album.get());
    const std::vector<TPhotoNotOnDisc> photos = PhotosNotOnDisc(all, folders.ImageDir, record);
    for (const TPhotoNotOnDisc& photo : photos) {
        std::cout << photo.Album->Title << "\t" << photo.Photo->FileName << "\n";
        if (photo.ImageMissing)
            std::cerr << "fotolark-disc: warning: the image of " << photo.Photo->FileName
                      << " in \"" << photo.Album->Title
                      << "\" is missing, so no disc can take it\n";
    }
    // Exit 1 whenever anything was listed, including photos whose image is missing.
    return photos.empty() ? 0 : 1;
}
