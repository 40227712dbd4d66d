// The catalogue of an album disc (Albums.dat) read one album record at a time, so that a
// catalogue of any size is never held as albums all at once, and a record that cannot be read
// whole is named by its place instead of being taken for an album.
#pragma once

#include "album_records.h"
#include "byte_reader.h"
#include "disc_volume.h"

#include <string>

class TDiscCatalogue {
public:
    // Reads the catalogue's bytes from the disc. False with a message when it is missing,
    // unreadable, or lists a number of albums no disc of this program holds.
    bool Read(TBlockSource& source, const TDiscVolume& volume, std::string& error);

    // The next album into `album`; false when none is left. When its record cannot be read
    // whole, `damage` says so with its place ("album 2 of 3 in the disc's Albums.dat: ...") and
    // `album` holds what could be read. When the records cannot even be found, the rest of the
    // albums come as one last album without title. Once none is left, bytes that follow the
    // last record come as such a damaged album too.
    bool Next(TAlbum& album, std::string& damage);
    // Back to the first album.
    void Rewind();

private:
    std::string FBytes;
    TByteReader FIn{FBytes};
    int32_t FCount = 0;
    int32_t FDone = 0;
    bool FEnded = false;

    bool ReadCount(std::string& error);
    std::string Place(int32_t number) const;
    bool Unreachable(TAlbum& album, std::string& damage);
};
