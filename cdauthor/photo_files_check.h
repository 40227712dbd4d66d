// The image and thumbnail files of photos compared byte by byte with the disc's, each photo
// name once however many albums list it, in the order of the files' blocks on the disc, so
// that a disc is read in one sweep as a plain copy would read it.
#pragma once

#include "album_records.h"
#include "disc_compare.h"

#include <string>
#include <unordered_map>
#include <vector>

class TPhotoFilesCheck {
public:
    TPhotoFilesCheck(TBlockSource& source, const TDiscVolume& volume, const TStorageFolders& folders)
        : FSource(source), FVolume(volume), FFolders(folders) {}

    // Notes a photo whose files Run is to compare.
    void Plan(const TPhoto& photo);
    // Compares the files of every photo noted, in disc order.
    void Run();
    // The photo's files: equal, or the first difference (the image's before the thumbnail's).
    // Compared at once when the photo was not noted.
    TPhotoCheck Check(const TPhoto& photo);

private:
    struct TFile {
        TPhotoMatch Match = TPhotoMatch::pmEqual;
        std::string Detail;
    };
    struct TPhotoFiles {
        TFile Image, Thumb;
        bool Done = false;
    };
    TBlockSource& FSource;
    const TDiscVolume& FVolume;
    const TStorageFolders& FFolders;
    std::unordered_map<std::string, TPhotoFiles> FPhotos;  // by stored name
    // Kept from file to file: fresh pages cost more than the reads.
    std::vector<char> FDiscBytes, FLocalBytes;

    const TVolumeFile* DiscFile(const std::string& name, bool thumb) const;
    TFile CompareFile(const std::string& name, bool thumb);
};
