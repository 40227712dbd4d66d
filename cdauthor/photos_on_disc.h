// Which photos are on some disc of the record of discs: a photo is when a disc recorded its
// file name with the hash its image has now. An image whose size and modification time are
// those at which the record took its hash is not read again.
#pragma once

#include "album_records.h"
#include "disc_content.h"
#include "disc_record.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The SHA-256 of a file's bytes in lower-case hex; false when it cannot be read.
bool FileSha256(const std::string& path, std::string& hash);

class TImageStates {
public:
    explicit TImageStates(const TDiscRecord& record);

    // The state of the image file at `path`, which discs hold under `name`. False when the file
    // cannot be read.
    bool StateOf(const std::string& name, const std::string& path, TImageState& state) const;
    // Whether a recorded disc holds `name` with the hash `state` has.
    bool OnSomeDisc(const std::string& name, const TImageState& state) const;

private:
    std::unordered_map<std::string, std::vector<TImageState>> FKnown; // by file name
    std::unordered_set<std::string> FOnDisc;                          // file name, NUL, hash
};

struct TPhotoNotOnDisc {
    const TAlbum* Album = nullptr;
    const TPhoto* Photo = nullptr;
    bool ImageMissing = false; // its image file cannot be read, so no disc can take it
};

// The photos of `albums` (album by album, in photo order) that no disc of the record holds as
// they are now: never written, or changed since.
std::vector<TPhotoNotOnDisc> PhotosNotOnDisc(const std::vector<const TAlbum*>& albums,
                                             const std::string& imageDir,
                                             const TDiscRecord& record);

// The disc for the record: `names` are the photos' names in \Images (each taken once) whose
// images are read from `imageDir`; a photo whose image cannot be read now is left out.
TRecordedDisc DiscForRecord(const std::string& volumeId, const std::string& medium,
                            const std::vector<std::string>& names, const std::string& imageDir,
                            const TDiscRecord& record);

// The names in \Images of the photos of `content` that the burner's tree holds (each once, in
// the disc's order): what a job that ends well has put on the disc.
std::vector<std::string> PhotoNamesOnDisc(const TMCDBurner& burner, const TDiscContent& content);

// Reads the record beside the albums of `albumDir` and adds the disc to it, unless it holds it
// already. False with a sentence.
bool RecordWrittenDisc(const std::string& albumDir, const std::string& imageDir,
                       const std::string& volumeId, const std::string& medium,
                       const std::vector<std::string>& names, std::string& error);

// What the record calls an image file written instead of a disc.
inline constexpr char kImageFileMedium[] = "ISO image file";
