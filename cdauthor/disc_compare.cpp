/*
 * Checks a disc's album catalogue against the local albums in two passes over the catalogue. The
 * first pass plans file checks for every disc photo whose name some local album lists, then runs
 * them together. After Rewind, the second pass pairs each disc album with at most one local album
 * and builds its TAlbumCheck, handing each one to the callback before the next record is read.
 * TLocalAlbums indexes the local albums by album file and by title and remembers which were taken,
 * so the leftovers become the albums not on the disc.
 */
#include "disc_compare.h"

#include "disc_catalogue.h"
#include "photo_files_check.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

const char* MatchText(TPhotoMatch match) {
    switch (match) {
    case TPhotoMatch::pmEqual: return "equal";
    case TPhotoMatch::pmDifferent: return "different";
    case TPhotoMatch::pmUnreadable: return "unreadable";
    case TPhotoMatch::pmMissingFromDisc: return "missing from the disc";
    default: return "missing from the albums";
    }
}

// The local albums, each to be matched by one disc album at most: by its album file, or else
// by its title.
class TLocalAlbums {
public:
    // FPhotoNames holds views into the photo names of the albums in FAlbums, so it stays valid
    // only while FAlbums is left unchanged.
    explicit TLocalAlbums(const std::string& folder) : FAlbums(FindAlbums(folder)) {
        for (const auto& album : FAlbums) {
            if (!album->AlbumFile.empty()) FByFile[album->AlbumFile].push_back(album.get());
            FByTitle[album->Title].push_back(album.get());
            for (const auto& entry : album->Project.Photos()) FPhotoNames.insert(entry.Photo->FileName);
        }
    }

    // True when some album lists a photo of that name.
    bool ListPhoto(const std::string& name) const { return FPhotoNames.count(name) != 0; }

    const TAlbum* Take(const TAlbum& onDisc) {
        // The album file is tried first, and only for a disc album that has one. The title is the
        // fallback, also when the file is known but every album under it was already taken.
        const TAlbum* album = onDisc.AlbumFile.empty() ? nullptr : TakeFrom(FByFile, onDisc.AlbumFile);
        if (!album) album = TakeFrom(FByTitle, onDisc.Title);
        if (album) FTaken.insert(album);
        return album;
    }

    std::vector<std::string> TitlesNotTaken() const {
        std::vector<std::string> titles;
        for (const auto& album : FAlbums)
            if (!FTaken.count(album.get())) titles.push_back(album->Title);
        return titles;
    }

private:
    using TIndex = std::unordered_map<std::string, std::vector<const TAlbum*>>;
    TAlbumList FAlbums;
    TIndex FByFile, FByTitle;
    std::unordered_set<const TAlbum*> FTaken;
    std::unordered_set<std::string_view> FPhotoNames;

    const TAlbum* TakeFrom(TIndex& index, const std::string& key) {
        const auto found = index.find(key);
        if (found == index.end()) return nullptr;
        auto& albums = found->second;
        while (!albums.empty() && FTaken.count(albums.front())) albums.erase(albums.begin());
        return albums.empty() ? nullptr : albums.front();
    }
};

class TDiscComparer {
public:
    TDiscComparer(TBlockSource& source, const TDiscVolume& volume, const TStorageFolders& folders)
        : FFiles(source, volume, folders), FLocal(folders.AlbumDir) {}

    // Compares, in disc order, the files of the photos the disc album and the albums both list.
    void CompareFilesAhead(TDiscCatalogue& catalogue) {
        TAlbum onDisc;
        std::string damage;
        // This consumes the catalogue to its end, so the caller must Rewind before reading it
        // again.
        while (catalogue.Next(onDisc, damage))
            for (const auto& entry : onDisc.Project.Photos())
                if (FLocal.ListPhoto(entry.Photo->FileName)) FFiles.Plan(*entry.Photo);
        FFiles.Run();
    }

    TAlbumCheck CompareAlbum(const TAlbum& onDisc, const std::string& damage) {
        // A damaged record without a title, such as the unreachable rest or trailing bytes, is
        // matched with no local album; a damaged record that has a title still is.
        const TAlbum* local = damage.empty() || !onDisc.Title.empty() ? FLocal.Take(onDisc) : nullptr;
        TAlbumCheck album{onDisc.Title, local != nullptr, damage, {}};
        std::unordered_map<std::string_view, const TPhoto*> mine;
        if (local)
            for (const auto& entry : local->Project.Photos()) mine.emplace(entry.Photo->FileName, entry.Photo);
        std::unordered_set<std::string_view> seen(onDisc.Project.Photos().size());
        album.Photos.reserve(onDisc.Project.Photos().size());
        for (const auto& entry : onDisc.Project.Photos()) {
            const TPhoto& photo = *entry.Photo;
            // A photo named twice in the disc album is checked once, and seen also keeps the local
            // pass below from listing it again as missing.
            if (!seen.insert(photo.FileName).second) continue;
            const auto mineToo = mine.find(photo.FileName);
            album.Photos.push_back(mineToo != mine.end() ? ComparePhoto(photo, *mineToo->second)
                                                         : TPhotoCheck{photo.FileName, TPhotoMatch::pmMissingFromAlbums, ""});
        }
        // The photos of a damaged record that could not be read may well be on the disc.
        if (local && damage.empty())
            for (const auto& entry : local->Project.Photos())
                if (seen.insert(entry.Photo->FileName).second)
                    album.Photos.push_back({entry.Photo->FileName, TPhotoMatch::pmMissingFromDisc, ""});
        return album;
    }

    std::vector<std::string> AlbumsNotOnDisc() const { return FLocal.TitlesNotTaken(); }

private:
    TPhotoFilesCheck FFiles;
    TLocalAlbums FLocal;

    // A photo listed by both albums: its image, then its thumbnail, then caption and notes.
    TPhotoCheck ComparePhoto(const TPhoto& onDisc, const TPhoto& mine) {
        TPhotoCheck files = FFiles.Check(onDisc);
        // The file check comes first and its result is returned whole when it is not equal, so
        // captions and notes are compared only for equal files.
        if (files.Match != TPhotoMatch::pmEqual) return files;
        if (onDisc.Caption != mine.Caption) return {onDisc.FileName, TPhotoMatch::pmDifferent, "the caption differs"};
        if (onDisc.Notes() != mine.Notes()) return {onDisc.FileName, TPhotoMatch::pmDifferent, "the notes differ"};
        return files;
    }
};

bool AlbumMatches(const TAlbumCheck& album) {
    // Damage alone makes an album differ; an undamaged album with no photos counts as matching,
    // since all_of holds on an empty range.
    return album.Damage.empty() && std::all_of(album.Photos.begin(), album.Photos.end(), [](const TPhotoCheck& photo) {
               return photo.Match == TPhotoMatch::pmEqual;
           });
}

} // namespace

bool CompareDiscWithAlbums(TBlockSource& source, const TDiscVolume& volume, const TStorageFolders& folders,
                           const std::function<void(const TAlbumCheck&)>& albumDone, TDiscCheck& check,
                           std::string& error) {
    TDiscCatalogue catalogue;
    // On failure, check and the callback are left untouched.
    if (!catalogue.Read(source, volume, error)) return false;
    TDiscComparer comparer(source, volume, folders);
    comparer.CompareFilesAhead(catalogue);
    catalogue.Rewind();
    TAlbum onDisc;
    std::string damage;
    while (catalogue.Next(onDisc, damage)) {
        const TAlbumCheck album = comparer.CompareAlbum(onDisc, damage);
        // Differs is only ever turned on, so one differing album marks the whole disc.
        if (!AlbumMatches(album)) check.Differs = true;
        albumDone(album);
    }
    check.AlbumsNotOnDisc = comparer.AlbumsNotOnDisc();
    return true;
}

std::string AlbumCheckReport(const TAlbumCheck& album, bool listEqual) {
    // This is the shape of an untitled damaged record with no photos, such as the unreachable rest
    // of the catalogue, and it gets a single line.
    if (album.Title.empty() && !album.Damage.empty() && album.Photos.empty()) return "Damaged: " + album.Damage + "\n";
    std::string text = "Album \"" + album.Title + "\"" + (album.InAlbums ? "" : " (not in the albums)") + "\n";
    if (!album.Damage.empty()) text += "  damaged: " + album.Damage + "\n";
    size_t equal = 0;
    for (const TPhotoCheck& photo : album.Photos) {
        if (photo.Match == TPhotoMatch::pmEqual) ++equal;
        if (photo.Match == TPhotoMatch::pmEqual && !listEqual) continue;
        text += "  " + std::string(MatchText(photo.Match)) + ": " + photo.FileName +
                (photo.Detail.empty() ? "" : " (" + photo.Detail + ")") + "\n";
    }
    // The count line appears when equal photos are not listed, and also for an album with no
    // photos, which would otherwise show nothing under its title.
    if (!listEqual || album.Photos.empty())
        text += "  " + std::to_string(equal) + (equal == 1 ? " photo" : " photos") + " on the disc and equal\n";
    return text;
}

std::string DiscCheckSummary(const TDiscCheck& check) {
    std::string text;
    for (const std::string& title : check.AlbumsNotOnDisc) text += "Not on this disc: album \"" + title + "\"\n";
    text += check.AllMatch() ? "Every photo on the disc matches the albums.\n" : "The disc differs from the albums.\n";
    return text;
}
