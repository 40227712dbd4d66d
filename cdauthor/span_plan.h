// Spreading albums over several discs when they do not fit on one: which albums go on which
// disc, so that the discs are filled well and an album is split (by its photos, into parts
// "Title (1 of 2)", ...) only when it alone exceeds a disc. Plain arithmetic on the albums'
// sizes; the discs themselves are made by the usual disc content.
#pragma once

#include "album_records.h"
#include "disc_content.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the parts of a disc take, in sectors. The costs of albums and photos besides their
// images and thumbnails (catalogue records, directory records, web pages) are estimated on the
// safe side.
struct TSpanCosts {
    int64_t DiscSectors = 0;  // what one disc holds
    int64_t FixedSectors = 0; // every disc's own files and tables
    bool WebPages = true;     // the discs carry web pages
};

// The costs for discs of `discSectors` carrying a viewer of `viewerBytes`.
TSpanCosts SpanCostsFor(int64_t discSectors, int64_t viewerBytes, bool webPages);
// What one photo takes on a disc, and one album besides its photos.
int64_t PhotoSpanSectors(const TPhoto& photo, bool webPages);
int64_t AlbumSpanSectors(const TAlbum& album, bool webPages);

// An album's share of one disc: photos [FirstPhoto, FirstPhoto + PhotoCount) of Album; Part
// and Parts are 0 for the whole album, else which part it is of how many.
struct TPlannedAlbum {
    const TAlbum* Album = nullptr;
    int FirstPhoto = 0;
    int PhotoCount = 0;
    int Part = 0;
    int Parts = 0;
};

struct TPlannedDisc {
    std::vector<TPlannedAlbum> Albums; // in the order of the albums given
    int64_t Sectors = 0;               // estimated
};

struct TSpanPlan {
    std::vector<TPlannedDisc> Discs;
    std::string Error; // why no plan could be made (a photo larger than a disc); empty otherwise
};

// Plans `albums` (in their order) onto discs of `costs`: first fit, largest album first, on the
// first disc with room; an album larger than a disc by itself is cut into parts that each fill
// a disc, the last part packed like any album.
TSpanPlan PlanDiscs(const std::vector<const TAlbum*>& albums, const TSpanCosts& costs);

// The title of an album's share: "Title (1 of 2)" for a part, the title itself otherwise.
std::string PlannedAlbumTitle(const TPlannedAlbum& planned);

// The albums of one planned disc as albums of their own: whole albums as they are, parts as new
// albums holding copies of their photos under their numbered titles (kept in `parts`).
std::vector<const TAlbum*> PlannedDiscAlbums(const TPlannedDisc& disc, TAlbumList& parts);

// The content of disc `index` (from 0) of the plan: `whole`'s settings with that disc's albums,
// their parts kept in `parts`, and, in a set of several discs, the set for the web index.
TDiscContent PlannedDiscContent(const TDiscContent& whole, const TSpanPlan& plan, size_t index,
                                TAlbumList& parts);

// The volume id of disc `number` of `count`: "Title 2 of 3" ("Fotolark 2 of 3" without a
// title), the title cut so that the whole stays within 32 characters.
std::string SpanVolumeId(const std::string& title, int number, int count);

// The image file of disc `number` of a set written as `isoFile`: NAME.iso becomes NAME-1.iso,
// NAME-2.iso, ...
std::string SpannedImageName(const std::string& isoFile, int number);
