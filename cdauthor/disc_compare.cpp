#include "disc_compare.h"

#include "disc_catalogue.h"
#include "file_names.h"
#include "photo_disc_name.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {

enum class TFileMatch { fmEqual, fmDifferent, fmUnreadable, fmNotOnDisc, fmNotInAlbums };

struct TFileResult {
    TFileMatch Match;
    std::string Detail;
};

bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The disc file against the local one, block group by block group.
TFileResult CompareFile(TBlockSource& source, const TVolumeFile* file, const std::string& localPath,
                        const std::string& what) {
    const bool local = IsRegularFile(localPath);
    if (!file)
        return {TFileMatch::fmNotOnDisc, "the " + what + (local ? " is not on the disc"
                                                              : " is missing from the albums' folder too")};
    if (!local) return {TFileMatch::fmNotInAlbums, "the " + what + " file " + localPath + " is missing"};
    if (file->Damage) return {TFileMatch::fmUnreadable, "the " + what + " cannot be read: " + file->Damage};
    std::ifstream in(localPath, std::ios::binary | std::ios::ate);
    if (!in) return {TFileMatch::fmNotInAlbums, "the " + what + " file " + localPath + " cannot be opened"};
    if (static_cast<uint64_t>(in.tellg()) != file->Size) return {TFileMatch::fmDifferent, "the " + what + " differs"};
    in.seekg(0);
    std::vector<char> disc(size_t(source.MaxReadBlocks()) * 2048), mine(disc.size());
    uint32_t unreadable = 0;
    bool differs = false;
    for (uint64_t done = 0; done < file->Size;) {
        const uint64_t bytes = std::min<uint64_t>(disc.size(), file->Size - done);
        const auto blocks = static_cast<uint32_t>((bytes + 2047) / 2048);
        const uint32_t bad = ReadRetrying(source, file->Start + static_cast<uint32_t>(done / 2048), blocks, disc.data());
        in.read(mine.data(), static_cast<std::streamsize>(bytes));
        unreadable += bad;
        if (!bad && (!in || std::memcmp(disc.data(), mine.data(), bytes) != 0)) differs = true;
        done += bytes;
    }
    if (unreadable > 0)
        return {TFileMatch::fmUnreadable, "the " + what + " has " + std::to_string(unreadable) +
                                              (unreadable == 1 ? " unreadable block" : " unreadable blocks")};
    if (differs) return {TFileMatch::fmDifferent, "the " + what + " differs"};
    return {TFileMatch::fmEqual, ""};
}

TPhotoMatch PhotoMatchOf(TFileMatch match) {
    switch (match) {
    case TFileMatch::fmDifferent: return TPhotoMatch::pmDifferent;
    case TFileMatch::fmUnreadable: return TPhotoMatch::pmUnreadable;
    case TFileMatch::fmNotOnDisc: return TPhotoMatch::pmMissingFromDisc;
    case TFileMatch::fmNotInAlbums: return TPhotoMatch::pmMissingFromAlbums;
    default: return TPhotoMatch::pmEqual;
    }
}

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
    explicit TLocalAlbums(const std::string& folder) : FAlbums(FindAlbums(folder)) {
        for (const auto& album : FAlbums) {
            if (!album->AlbumFile.empty()) FByFile[album->AlbumFile].push_back(album.get());
            FByTitle[album->Title].push_back(album.get());
        }
    }

    const TAlbum* Take(const TAlbum& onDisc) {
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
        : FSource(source), FVolume(volume), FFolders(folders), FLocal(folders.AlbumDir) {}

    TAlbumCheck CompareAlbum(const TAlbum& onDisc, const std::string& damage) {
        const TAlbum* local = damage.empty() || !onDisc.Title.empty() ? FLocal.Take(onDisc) : nullptr;
        TAlbumCheck album{onDisc.Title, local != nullptr || !damage.empty(), damage, {}};
        std::unordered_map<std::string_view, const TPhoto*> mine;
        if (local)
            for (const auto& entry : local->Project.Photos()) mine.emplace(entry.Photo->FileName, entry.Photo);
        std::unordered_set<std::string_view> seen(onDisc.Project.Photos().size());
        album.Photos.reserve(onDisc.Project.Photos().size());
        for (const auto& entry : onDisc.Project.Photos()) {
            const TPhoto& photo = *entry.Photo;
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
    TBlockSource& FSource;
    const TDiscVolume& FVolume;
    const TStorageFolders& FFolders;
    TLocalAlbums FLocal;
    // The files of each photo name, compared once however many albums list it.
    std::unordered_map<std::string, TPhotoCheck> FFilesByName;

    // A photo listed by both albums: its image, then its thumbnail, then caption and notes.
    TPhotoCheck ComparePhoto(const TPhoto& onDisc, const TPhoto& mine) {
        const TPhotoCheck& files = CompareFiles(onDisc);
        if (files.Match != TPhotoMatch::pmEqual) return files;
        if (onDisc.Caption != mine.Caption) return {onDisc.FileName, TPhotoMatch::pmDifferent, "the caption differs"};
        if (onDisc.Notes() != mine.Notes()) return {onDisc.FileName, TPhotoMatch::pmDifferent, "the notes differ"};
        return files;
    }

    const TPhotoCheck& CompareFiles(const TPhoto& photo) {
        const auto known = FFilesByName.find(photo.FileName);
        if (known != FFilesByName.end()) return known->second;
        TPhotoCheck check{photo.FileName, TPhotoMatch::pmEqual, ""};
        if (StoredFileName(photo.FileName).empty()) {
            check = {photo.FileName, TPhotoMatch::pmDifferent, "its name cannot be a file's"};
        } else {
            const std::string discName = PhotoDiscNameAsRead(photo);
            for (const auto& [folder, local, what] : {std::tuple{"\\Images", FFolders.ImageDir, "image"},
                                                      std::tuple{"\\Thumbs", FFolders.ThumbDir, "thumbnail"}}) {
                const TFileResult result = CompareFile(FSource, FVolume.Find(folder, discName),
                                                       StoredFilePath(local, photo.FileName), what);
                if (result.Match == TFileMatch::fmEqual) continue;
                check = {photo.FileName, PhotoMatchOf(result.Match), result.Detail};
                break;
            }
        }
        return FFilesByName.emplace(photo.FileName, std::move(check)).first->second;
    }
};

bool AlbumMatches(const TAlbumCheck& album) {
    return album.Damage.empty() && std::all_of(album.Photos.begin(), album.Photos.end(), [](const TPhotoCheck& photo) {
               return photo.Match == TPhotoMatch::pmEqual;
           });
}

} // namespace

bool CompareDiscWithAlbums(TBlockSource& source, const TDiscVolume& volume, const TStorageFolders& folders,
                           const std::function<void(const TAlbumCheck&)>& albumDone, TDiscCheck& check,
                           std::string& error) {
    TDiscCatalogue catalogue;
    if (!catalogue.Read(source, volume, error)) return false;
    TDiscComparer comparer(source, volume, folders);
    TAlbum onDisc;
    std::string damage;
    while (catalogue.Next(onDisc, damage)) {
        const TAlbumCheck album = comparer.CompareAlbum(onDisc, damage);
        if (!AlbumMatches(album)) check.Differs = true;
        albumDone(album);
    }
    check.AlbumsNotOnDisc = comparer.AlbumsNotOnDisc();
    return true;
}

std::string AlbumCheckReport(const TAlbumCheck& album, bool listEqual) {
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
