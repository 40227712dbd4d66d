/*
 * Loads the disc's album catalogue into memory, then hands out its album records one per call to
 * Next. Read fetches the file's bytes and checks the leading album count. Next walks the
 * length-prefixed records with a cursor over those bytes and counts them in FDone against FCount.
 * FEnded stops it after the last record, after trailing bytes have been reported, or once the rest
 * proved unreachable. Rewind resets the cursor over the same bytes, so a second pass needs no
 * second read.
 */
#include "disc_catalogue.h"

namespace {

// A 256 MiB cap, checked against the size the volume gives before anything is read, so a damaged
// size cannot make the read allocate without bound.
constexpr uint32_t kMaxCatalogueBytes = 256u << 20;
// The most albums a catalogue lists: as many as the disc tree holds files, far more than any
// layout has. A larger count is damage, and reading it would only cost memory and time.
constexpr int32_t kMaxDiscAlbums = 65535;

} // namespace

bool TDiscCatalogue::Read(TBlockSource& source, const TDiscVolume& volume, std::string& error) {
    const TVolumeFile* file = volume.Find("\\", "Albums.dat");
    if (!file) {
        error = "the disc holds no Albums.dat: it was not made by Fotolark";
        return false;
    }
    if (file->Damage || file->Size > kMaxCatalogueBytes) {
        error = "the disc's Albums.dat cannot be read: " + std::string(file->Damage ? file->Damage : "it is too large");
        return false;
    }
    if (!ReadExtent(source, file->Start, file->Size, FBytes)) {
        error = "the disc's Albums.dat cannot be read";
        return false;
    }
    return ReadCount(error);
}

bool TDiscCatalogue::ReadCount(std::string& error) {
    // Resetting the cursor, the done count and the end flag here lets Rewind reuse this method;
    // the count is read again from the same bytes.
    FIn = TByteReader(FBytes);
    FDone = 0;
    FEnded = false;
    if (!FIn.ReadInt(FCount) || FCount < 0) {
        error = "the disc's Albums.dat is damaged: it does not say how many albums it holds";
        return false;
    }
    if (FCount > kMaxDiscAlbums) {
        error = "the disc's Albums.dat is damaged: it lists " + std::to_string(FCount) + " albums, more than a disc holds";
        return false;
    }
    return true;
}

void TDiscCatalogue::Rewind() {
    std::string ignored;
    ReadCount(ignored);
}

std::string TDiscCatalogue::Place(int32_t number) const {
    return "album " + std::to_string(number) + " of " + std::to_string(FCount) + " in the disc's Albums.dat";
}

// The albums whose records cannot be found, as one.
bool TDiscCatalogue::Unreachable(TAlbum& album, std::string& damage) {
    // Example: after 1 of 3 records the message names albums 2 to 3, and after 2 of 3 it names
    // album 3 alone. Setting FDone to FCount together with FEnded also skips the trailing-bytes
    // check, since the cursor stopped inside a record.
    const int32_t first = FDone + 1;
    damage = first == FCount ? Place(first) + ": the catalogue ends before its record"
                             : "albums " + std::to_string(first) + " to " + std::to_string(FCount) +
                                   " in the disc's Albums.dat: the catalogue ends before their records";
    album.Clear(true);
    FDone = FCount;
    FEnded = true;
    return true;
}

bool TDiscCatalogue::Next(TAlbum& album, std::string& damage) {
    damage.clear();
    if (FEnded) return false;
    if (FDone == FCount) {
        FEnded = true;
        if (FIn.Remaining() == 0) return false;
        album.Clear(true);
        const size_t left = FIn.Remaining();
        damage = "the disc's Albums.dat: " + std::to_string(left) + (left == 1 ? " byte follows" : " bytes follow") +
                 " its last album";
        return true;
    }
    int64_t length = 0;
    if (!FIn.ReadInt(length)) return Unreachable(album, damage);
    TByteReader recordIn = FIn.Part(length);
    if (!FIn.Ok()) return Unreachable(album, damage);
    ++FDone;
    album.ReadFromStream(recordIn);
    if (!recordIn.Ok() || recordIn.Remaining() != 0)
        damage = Place(FDone) + ": its record cannot be read whole";
    return true;
}
