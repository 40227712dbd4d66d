#pragma once
// Importing every picture under a folder into an album: each becomes a photo in the image
// folder (a JPEG copied as it is, another format converted at the quality setting with its
// metadata), with its thumbnail, in the order the photos were taken. A picture whose content
// an album already holds is skipped. Runs on any thread; the window shows its progress.

#include "content_index.h"
#include "import_control.h"

#include <string>
#include <utility>
#include <vector>

struct TImportSummary {
    std::vector<std::string> Added;            // source files, in import order
    std::vector<std::string> AlreadyInAlbums;  // source files skipped
    std::vector<std::pair<std::string, std::string>> Unreadable;  // source file, reason
    bool Cancelled = false;
};

// The summary as shown and printed: the three counts, then each unreadable file with why.
std::string ImportSummaryText(const TImportSummary& Summary);

// The picture files under Folder, sub-folders included, hidden files and folders (".name",
// among them a phone's ".thumbnails" and ".trashed-*") left out, ordered by the date each
// photo was taken (the file's modification time where it does not say), then by path.
std::vector<std::string> PicturesUnder(const std::string& Folder);

struct TImportPlace {
    std::string ImageDir, ThumbDir;
    int Quality = 90;
};

class TFolderImport {
public:
    // `photoFiles` are the stored file names of every photo in the albums: their contents (from
    // `index`, or read once on the importing thread) are skipped. Each photo made is recorded
    // in `index`, which the caller saves.
    TFolderImport(TImportPlace place, TContentIndex& index, std::vector<std::string> photoFiles);

    // Imports the pictures of Folder, reporting to and delivering through `control`, and
    // stopping after the current picture once it is cancelled. Everything delivered is whole.
    TImportSummary Run(const std::string& Folder, TImportControl& control);

private:
    // The photo made of one source file; throws with the reason it cannot be read or stored.
    std::unique_ptr<TPhoto> ImportOne(const std::string& source, const std::vector<std::uint8_t>& bytes,
                                      const TContentHash& hash);

    TImportPlace FPlace;
    TContentIndex& FIndex;
    std::vector<std::string> FPhotoFiles;
};
