#include "span_plan.h"

#include <algorithm>

namespace {

constexpr int64_t kSector = 2048;

int64_t SectorsFor(int64_t bytes) {
    return (bytes + kSector - 1) / kSector;
}

// Text on the pages may grow sixfold: escaped, and bytes of the album's code page as UTF-8.
constexpr int64_t kTextGrowth = 6;

int64_t NotesBytes(const TPhoto& photo) {
    int64_t bytes = 0;
    for (const std::string& line : photo.Notes())
        bytes += static_cast<int64_t>(line.size()) + 8;
    return bytes;
}

// The volume's own sectors: system area, descriptors, path tables, the root, \Images, \Thumbs
// and \Web in both trees, autorun.inf, title.txt, the catalogue's count, the index page and
// the style sheet; with room to spare.
constexpr int64_t kVolumeSectors = 64;

// One album or part to place: photos [First, First + Count) of album `Album`.
struct TItem {
    size_t Album = 0;
    int First = 0;
    int Count = 0;
    int Part = 0;
    int Parts = 0;
    int64_t Sectors = 0;
};

// First fit over the discs: the free room of every disc in a tree of maxima, so that the first
// disc with room for an item is found in logarithmic time however many discs there are. The
// tree covers the discs begun and as many unused ones, doubling as they are taken, so that it
// stays as small as the plan.
class TFirstFit {
public:
    explicit TFirstFit(int64_t room) : FRoom(room), FFree(2, room) {}

    // The first disc with `sectors` (at most the room of a disc) free, which loses them.
    size_t Place(int64_t sectors) {
        if (FFree[1] < sectors) Grow();
        size_t node = 1;
        while (node < FSize)
            node = FFree[2 * node] >= sectors ? 2 * node : 2 * node + 1;
        const size_t leaf = node;
        FFree[leaf] -= sectors;
        for (node = leaf / 2; node >= 1; node /= 2)
            FFree[node] = std::max(FFree[2 * node], FFree[2 * node + 1]);
        return leaf - FSize;
    }

private:
    int64_t FRoom;
    size_t FSize = 1;
    std::vector<int64_t> FFree;

    void Grow() {
        std::vector<int64_t> grown(4 * FSize, FRoom);
        std::copy(FFree.begin() + static_cast<std::ptrdiff_t>(FSize), FFree.end(),
                  grown.begin() + static_cast<std::ptrdiff_t>(2 * FSize));
        FSize *= 2;
        for (size_t node = FSize - 1; node >= 1; --node)
            grown[node] = std::max(grown[2 * node], grown[2 * node + 1]);
        FFree = std::move(grown);
    }
};

// Cuts album `index` into parts that each fill a disc; false with `error` when one of its
// photos alone exceeds a disc.
bool SplitAlbum(const TAlbum& album, size_t index, int64_t room, bool webPages,
                std::vector<TItem>& items, std::string& error) {
    // The numbered title is a little longer than the album's own.
    const int64_t overhead = AlbumSpanSectors(album, webPages) + 1;
    std::vector<TItem> parts;
    TItem part{index, 0, 0, 0, 0, overhead};
    for (int i = 0; i < album.Project.PhotoCount(); ++i) {
        const TPhoto& photo = *album.Project.PhotoAt(i);
        const int64_t sectors = PhotoSpanSectors(photo, webPages);
        if (overhead + sectors > room) {
            error = "The photo " + photo.FileName + " of the album \"" + album.Title +
                    "\" is larger than a disc.";
            return false;
        }
        if (part.Sectors + sectors > room) {
            parts.push_back(part);
            part = {index, i, 0, 0, 0, overhead};
        }
        part.Sectors += sectors;
        ++part.Count;
    }
    parts.push_back(part);
    for (size_t p = 0; p < parts.size(); ++p) {
        parts[p].Part = static_cast<int>(p + 1);
        parts[p].Parts = static_cast<int>(parts.size());
        items.push_back(parts[p]);
    }
    return true;
}

} // namespace

TSpanCosts SpanCostsFor(int64_t discSectors, int64_t viewerBytes, bool webPages) {
    return {discSectors, kVolumeSectors + SectorsFor(viewerBytes), webPages};
}

int64_t PhotoSpanSectors(const TPhoto& photo, bool webPages) {
    const int64_t text = static_cast<int64_t>(photo.Caption.size()) + NotesBytes(photo);
    // Its records in the directories and the catalogue, and its cell on the album's page.
    int64_t sectors = photo.ImageSectors() + photo.ThumbSectors() + 1 + SectorsFor(2 * text);
    // Its own page names the caption three times.
    if (webPages)
        sectors += SectorsFor(3072 + kTextGrowth * (3 * static_cast<int64_t>(photo.Caption.size()) +
                                                    NotesBytes(photo)));
    return sectors;
}

int64_t AlbumSpanSectors(const TAlbum& album, bool webPages) {
    const int64_t title = static_cast<int64_t>(album.Title.size());
    // Its catalogue record's own fields; its page and its cell on the index.
    return 1 + SectorsFor(2 * title + static_cast<int64_t>(album.ReservedText.size())) +
           (webPages ? 2 + SectorsFor(kTextGrowth * 4 * title) : 0);
}

TSpanPlan PlanDiscs(const std::vector<const TAlbum*>& albums, const TSpanCosts& costs) {
    TSpanPlan plan;
    // Every index lists every album of the set.
    int64_t listing = 0;
    for (const TAlbum* album : albums)
        listing += 96 + kTextGrowth * static_cast<int64_t>(album->Title.size());
    const int64_t room =
        costs.DiscSectors - costs.FixedSectors - (costs.WebPages ? SectorsFor(listing) : 0);

    if (room <= 0 && !albums.empty()) {
        plan.Error = "A disc of that size cannot even hold the viewer and the catalogue.";
        return plan;
    }
    std::vector<TItem> items;
    items.reserve(albums.size());
    for (size_t a = 0; a < albums.size(); ++a) {
        const TAlbum& album = *albums[a];
        int64_t sectors = AlbumSpanSectors(album, costs.WebPages);
        for (const auto& entry : album.Project.Photos())
            sectors += PhotoSpanSectors(*entry.Photo, costs.WebPages);
        if (sectors <= room) {
            items.push_back({a, 0, album.Project.PhotoCount(), 0, 0, sectors});
        } else if (!SplitAlbum(album, a, room, costs.WebPages, items, plan.Error)) {
            return plan;
        }
    }

    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return items[a].Sectors > items[b].Sectors; });
    TFirstFit discs(room);
    std::vector<std::vector<size_t>> placed;
    for (size_t i : order) {
        const size_t disc = discs.Place(items[i].Sectors);
        if (disc >= placed.size()) placed.resize(disc + 1);
        placed[disc].push_back(i);
    }
    // Each disc's albums in the order given, the discs in the order of their first album.
    for (std::vector<size_t>& disc : placed)
        std::sort(disc.begin(), disc.end());
    std::sort(placed.begin(), placed.end());
    for (const std::vector<size_t>& disc : placed) {
        TPlannedDisc& planned = plan.Discs.emplace_back();
        planned.Sectors = costs.FixedSectors;
        for (size_t i : disc) {
            const TItem& item = items[i];
            planned.Albums.push_back(
                {albums[item.Album], item.First, item.Count, item.Part, item.Parts});
            planned.Sectors += item.Sectors;
        }
    }
    return plan;
}

std::string PlannedAlbumTitle(const TPlannedAlbum& planned) {
    if (planned.Parts == 0) return planned.Album->Title;
    return planned.Album->Title + " (" + std::to_string(planned.Part) + " of " +
           std::to_string(planned.Parts) + ")";
}

std::vector<const TAlbum*> PlannedDiscAlbums(const TPlannedDisc& disc, TAlbumList& parts) {
    std::vector<const TAlbum*> albums;
    for (const TPlannedAlbum& planned : disc.Albums) {
        const TAlbum& whole = *planned.Album;
        if (planned.Parts == 0) {
            albums.push_back(&whole);
            continue;
        }
        auto part = std::make_unique<TAlbum>();
        part->Title = PlannedAlbumTitle(planned);
        part->ReservedText = whole.ReservedText;
        part->ReservedValue = whole.ReservedValue;
        part->AlbumFile = whole.AlbumFile;
        part->Position = whole.Position;
        part->Project.Title = part->Title;
        for (int i = 0; i < planned.PhotoCount; ++i)
            part->AddPhoto(new TPhoto(*whole.Project.PhotoAt(planned.FirstPhoto + i)));
        albums.push_back(part.get());
        parts.push_back(std::move(part));
    }
    return albums;
}

std::string SpanVolumeId(const std::string& title, int number, int count) {
    const std::string suffix = " " + std::to_string(number) + " of " + std::to_string(count);
    std::string name = title.empty() ? std::string("Fotolark") : title;
    // Cut by characters of UTF-8, never inside one.
    auto characters = [](const std::string& text) {
        size_t n = 0;
        for (char c : text)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    };
    while (!name.empty() && characters(name) + suffix.size() > 32) {
        size_t cut = name.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.erase(cut);
    }
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name + suffix;
}

TDiscContent PlannedDiscContent(const TDiscContent& whole, const TSpanPlan& plan, size_t index,
                                TAlbumList& parts) {
    TDiscContent content = whole;
    content.Albums = PlannedDiscAlbums(plan.Discs[index], parts);
    content.DiscSet = {};
    if (plan.Discs.size() < 2) return content;
    content.DiscSet.Number = static_cast<int>(index + 1);
    for (const TPlannedDisc& disc : plan.Discs) {
        std::vector<std::string>& titles = content.DiscSet.Discs.emplace_back();
        for (const TPlannedAlbum& album : disc.Albums)
            titles.push_back(PlannedAlbumTitle(album));
    }
    return content;
}

std::string SpannedImageName(const std::string& isoFile, int number) {
    const size_t dot = isoFile.size() >= 4 ? isoFile.size() - 4 : std::string::npos;
    std::string stem = isoFile, extension;
    if (dot != std::string::npos && isoFile.find('/', dot) == std::string::npos &&
        isoFile[dot] == '.') {
        stem = isoFile.substr(0, dot);
        extension = isoFile.substr(dot);
    }
    return stem + "-" + std::to_string(number) + extension;
}
