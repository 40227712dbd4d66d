// Checking a disc against the albums it was made from: per album of the disc's catalogue,
// which photos are on the disc and equal, different, unreadable, missing from the disc or
// missing from the albums, and which album records of the catalogue are damaged.
#pragma once

#include "disc_volume.h"
#include "prefs.h"

#include <functional>
#include <string>
#include <vector>

enum class TPhotoMatch { pmEqual, pmDifferent, pmUnreadable, pmMissingFromDisc, pmMissingFromAlbums };

struct TPhotoCheck {
    std::string FileName;
    TPhotoMatch Match = TPhotoMatch::pmEqual;
    std::string Detail;  // what differs, is unreadable or missing
};

struct TAlbumCheck {
    std::string Title;
    bool InAlbums = true;  // false: no album of the base folder is this disc album
    // Why the album's record in the catalogue could not be read whole, with its place there
    // ("album 2 of 3 in the disc's Albums.dat: ..."); empty when it could. Such an album never
    // counts as equal, whatever its photos read so far are.
    std::string Damage;
    std::vector<TPhotoCheck> Photos;
};

struct TDiscCheck {
    bool Differs = false;                      // some album or photo is not equal
    std::vector<std::string> AlbumsNotOnDisc;  // titles of the other albums of the base folder
    bool AllMatch() const { return !Differs; }
};

// Compares the disc `volume` read from `source` with the albums in `folders`. Each album's
// result goes to `albumDone` as soon as it is known, in the disc's order, so that no more than
// one album is held at a time. False with a message when the disc's catalogue cannot be read.
bool CompareDiscWithAlbums(TBlockSource& source, const TDiscVolume& volume, const TStorageFolders& folders,
                           const std::function<void(const TAlbumCheck&)>& albumDone, TDiscCheck& check,
                           std::string& error);

// The report for a person: one block per album; equal photos are counted, or listed with
// `listEqual`. The last lines name the albums not on the disc and say whether all matched.
std::string AlbumCheckReport(const TAlbumCheck& album, bool listEqual);
std::string DiscCheckSummary(const TDiscCheck& check);
