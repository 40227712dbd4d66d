// The disc's web pages: index.html at the root, and in Web/ one page per album, one per photo
// and the style sheet they share. Built in memory from what the disc holds, so that every
// link names a file of the disc.
#pragma once

#include <string>
#include <vector>

struct TWebPhoto {
    std::string Caption;             // 8-bit album text
    std::vector<std::string> Notes;  // 8-bit lines
    std::string ImageName;           // the image's name in \Images on the disc
    std::string ThumbName;           // its thumbnail's name in \Thumbs; empty when the disc has none
    std::string DateTaken = {};      // "2024-05-17 14:03:21" from the image's metadata; empty when unknown
};

struct TWebAlbum {
    std::string Title;  // 8-bit album text
    std::vector<TWebPhoto> Photos;  // the photos the disc holds, in album order
};

struct TWebPage {
    std::string Path;  // from the disc's root, '/' between folders: "index.html", "Web/album-1.html"
    std::string Text;  // UTF-8
};

// The set of discs a disc belongs to, for its index: which disc it is, and every disc's albums.
struct TWebDiscSet {
    int Number = 0;                                // from 1; 0: the disc is no part of a set
    std::vector<std::vector<std::string>> Discs;  // each disc's album titles (8-bit), in order
};

// The folder of the album and photo pages and of the style sheet.
inline constexpr const char* kWebFolder = "Web";

// Every page of a disc with `title` (may be empty) and `albums` in layout order: index.html,
// then per album its page and its photos' pages, then the style sheet. A disc of a set says on
// its index which disc it is and lists every disc of the set with its albums.
std::vector<TWebPage> WebPages(const std::string& title, const std::vector<TWebAlbum>& albums,
                               const TWebDiscSet& set = {});
