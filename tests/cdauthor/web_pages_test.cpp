// The disc's web pages as text: their names, links, escaping and navigation.
#include "web_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Collects what WebPages returns, keyed by path, so each test can look up one page's text. Make
// adds to what is already held, so a test that builds pages a second time clears Pages first.
class WebPagesTest : public ::testing::Test {
protected:
    std::map<std::string, std::string> Pages;  // by path

    void Make(const std::string& title, const std::vector<TWebAlbum>& albums) {
        for (TWebPage& page : WebPages(title, albums)) {
            // emplace reports false in .second when the path is already held, so a page made
            // twice, or one left over from an earlier Make, fails the test instead of quietly
            // keeping the first text.
            EXPECT_TRUE(Pages.emplace(page.Path, page.Text).second) << "twice: " << page.Path;
        }
    }

    // The fields are caption, note lines, image name and thumbnail name. The three photos cover
    // markup in a caption and a blank in a name; no caption, an empty thumbnail name and '%' and
    // '#' in the image name; and an ampersand. The second album has no title and no photos.
    static std::vector<TWebAlbum> TwoAlbums() {
        TWebAlbum holidays{"Holidays <2004>", {}};
        holidays.Photos.push_back({"<script>alert(1)</script>", {"line one", "line <two>"}, "a b.jpg", "a b.jpg"});
        holidays.Photos.push_back({"", {}, "100%#1.jpg", ""});
        holidays.Photos.push_back({"Tom & Jerry", {}, "c.jpg", "c.jpg"});
        return {holidays, TWebAlbum{"", {}}};
    }
};

TEST_F(WebPagesTest, PagesAreNamedByNumbersAndComeWithOneStyleSheet) {
    Make("Summer 2004", TwoAlbums());
    std::vector<std::string> paths;
    for (const auto& [path, text] : Pages) paths.push_back(path);
    // The map sorts the paths, and '-' sorts before '.', so the photo pages come before
    // "album-1.html". Pages are named by album and photo position only. The empty second album
    // gets an album page but no photo pages.
    EXPECT_EQ(paths, (std::vector<std::string>{"Web/album-1-photo-1.html", "Web/album-1-photo-2.html",
                                               "Web/album-1-photo-3.html", "Web/album-1.html", "Web/album-2.html",
                                               "Web/style.css", "index.html"}));
    for (const auto& [path, text] : Pages) {
        EXPECT_THAT(text, Not(HasSubstr("://"))) << path << ": nothing outside the disc";
        if (!path.ends_with(".html")) continue;
        EXPECT_TRUE(text.starts_with("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n")) << path;
        EXPECT_THAT(text, HasSubstr("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
        // index.html sits at the disc's root and every other page in Web/, so each page links the
        // one style sheet relative to its own folder.
        EXPECT_THAT(text, HasSubstr(path == "index.html" ? "href=\"Web/style.css\"" : "href=\"style.css\""));
    }
}

TEST_F(WebPagesTest, TextsAreEscapedEverywhere) {
    Make("<i>Disc</i> & co", TwoAlbums());
    // This checks every page, including the index and the album grids, and not just the photo page
    // the caption belongs to.
    for (const auto& [path, text] : Pages) EXPECT_THAT(text, Not(HasSubstr("<script>alert"))) << path;
    const std::string& first = Pages["Web/album-1-photo-1.html"];
    EXPECT_THAT(first, HasSubstr("<title>&lt;script&gt;alert(1)&lt;/script&gt; &ndash; Holidays &lt;2004&gt;</title>"));
    EXPECT_THAT(first, HasSubstr("alt=\"&lt;script&gt;alert(1)&lt;/script&gt;\""));
    EXPECT_THAT(first, HasSubstr("<h1>&lt;script&gt;alert(1)&lt;/script&gt;</h1>"));
    // Each note line is escaped on its own, and the lines are joined by "<br>" and a newline.
    EXPECT_THAT(first, HasSubstr("<p class=\"notes\">line one<br>\nline &lt;two&gt;</p>"));
    EXPECT_THAT(Pages["index.html"], HasSubstr("<h1>&lt;i&gt;Disc&lt;/i&gt; &amp; co</h1>"));
    EXPECT_THAT(Pages["Web/album-1.html"], HasSubstr("<h1>Holidays &lt;2004&gt;</h1>"));
    EXPECT_THAT(Pages["Web/album-1.html"], HasSubstr("<span class=\"caption\">Tom &amp; Jerry</span>"));
}

TEST_F(WebPagesTest, PhotoPagesLinkTheirPictureNeighboursAndAlbum) {
    Make("", TwoAlbums());
    const std::string& first = Pages["Web/album-1-photo-1.html"];
    // Names in links are percent-encoded, so the blank in "a b.jpg" becomes %20. Images lie in
    // Images/, one folder up from Web/.
    EXPECT_THAT(first, HasSubstr("<a href=\"../Images/a%20b.jpg\"><img src=\"../Images/a%20b.jpg\""));
    EXPECT_THAT(first, HasSubstr("<a id=\"up\" href=\"album-1.html\">&uarr; Holidays &lt;2004&gt;</a>"));
    // The first photo has no previous one, so a span with class "off" keeps the link's place and
    // its id.
    EXPECT_THAT(first, HasSubstr("<span id=\"prev\" class=\"off\">&larr; Previous</span>"));
    EXPECT_THAT(first, HasSubstr("<span class=\"pos\">1 of 3</span>"));
    EXPECT_THAT(first, HasSubstr("<a id=\"next\" rel=\"next\" href=\"album-1-photo-2.html\">Next &rarr;</a>"));
    // The keyboard script finds links by these ids, so the arrow keys and Escape work only while
    // the links carry "prev", "next" and "up".
    EXPECT_THAT(first, HasSubstr("ArrowLeft: \"prev\", ArrowRight: \"next\", Escape: \"up\""));

    const std::string& second = Pages["Web/album-1-photo-2.html"];  // no caption, no notes
    // Without a caption, the title and alt text use "Photo" and the 1-based position, and the page
    // has no h1.
    EXPECT_THAT(second, HasSubstr("<title>Photo 2 &ndash; Holidays &lt;2004&gt;</title>"));
    // '%' becomes %25 and '#' becomes %23, so "100%#1.jpg" is linked as "100%25%231.jpg".
    EXPECT_THAT(second, HasSubstr("src=\"../Images/100%25%231.jpg\" alt=\"Photo 2\""));
    EXPECT_THAT(second, Not(HasSubstr("<h1>")));
    EXPECT_THAT(second, Not(HasSubstr("class=\"notes\"")));
    EXPECT_THAT(second, HasSubstr("<a id=\"prev\" rel=\"prev\" href=\"album-1-photo-1.html\">"));

    const std::string& last = Pages["Web/album-1-photo-3.html"];
    EXPECT_THAT(last, HasSubstr("<a id=\"prev\" rel=\"prev\" href=\"album-1-photo-2.html\">"));
    // On the last photo it is "next" that becomes an inactive span.
    EXPECT_THAT(last, HasSubstr("<span id=\"next\" class=\"off\">Next &rarr;</span>"));
}

// The first twelve thumbnails of a grid come with the page, the rest as they come into view.
TEST_F(WebPagesTest, ThumbnailsBelowTheFirstScreenfulLoadLazily) {
    TWebAlbum album{"Many", {}};
    // Thirteen photos put exactly one thumbnail past the first twelve.
    for (int i = 1; i <= 13; ++i) {
        const std::string name = std::to_string(i) + ".jpg";
        album.Photos.push_back({"", {}, name, name});
    }
    Make("", {album});
    const std::string& page = Pages["Web/album-1.html"];
    // Thumbnail 12 is the last of the first screenful and carries no loading attribute, while 13
    // is marked lazy.
    EXPECT_THAT(page, HasSubstr("src=\"../Thumbs/12.jpg\" alt=\"\"></span>"));
    EXPECT_THAT(page, HasSubstr("src=\"../Thumbs/13.jpg\" alt=\"\" loading=\"lazy\"></span>"));
}

TEST_F(WebPagesTest, AlbumPagesAndTheIndexShowThumbnailsAndCounts) {
    Make("", TwoAlbums());
    const std::string& album = Pages["Web/album-1.html"];
    // The album page's up link goes to the index at the root, one folder up.
    EXPECT_THAT(album, HasSubstr("<a id=\"up\" href=\"../index.html\">"));
    EXPECT_THAT(album, HasSubstr("<p class=\"count\">3 photos</p>"));
    EXPECT_THAT(album, HasSubstr("<li><a href=\"album-1-photo-1.html\"><span class=\"thumb\"><img "
                                 "src=\"../Thumbs/a%20b.jpg\" alt=\"\"></span>"));
    // The second photo's thumbnail is not on the disc: an empty frame instead of a broken link.
    EXPECT_THAT(album, HasSubstr("<li><a href=\"album-1-photo-2.html\"><span class=\"thumb\"><span "
                                 "class=\"none\"></span></span><span class=\"caption\"></span></a></li>"));

    const std::string& index = Pages["index.html"];
    EXPECT_THAT(index, HasSubstr("<title>Photo Albums</title>"));
    EXPECT_THAT(index, HasSubstr("<p class=\"count\">2 albums</p>"));
    // Here the album's cell shows its first photo's thumbnail, with a path from the root (Thumbs/)
    // rather than from Web/.
    EXPECT_THAT(index, HasSubstr("<li><a href=\"Web/album-1.html\"><span class=\"thumb\"><img src=\"Thumbs/a%20b.jpg\""));
    EXPECT_THAT(index, HasSubstr("<span class=\"caption\">Holidays &lt;2004&gt;</span><span class=\"count\">3 photos"));
    // The untitled album is named by its position, "Album 2". Having no photo, it gets the empty
    // frame and "No photos".
    EXPECT_THAT(index, HasSubstr("<li><a href=\"Web/album-2.html\"><span class=\"thumb\"><span class=\"none\"></span>"
                                 "</span><span class=\"caption\">Album 2</span><span class=\"count\">No photos"));
    EXPECT_THAT(Pages["Web/album-2.html"], HasSubstr("<h1>Album 2</h1>\n<p class=\"count\">No photos</p>"));
}

// The grids show at most 60 characters of a caption or an album title; the page a cell leads
// to has the whole text.
TEST_F(WebPagesTest, LongCaptionsAreCutInTheGridsOnly) {
    // The caption has 64 characters: 59 'c', '&', then "tail". The grid keeps 59 and adds the
    // ellipsis, 60 in all, so the '&' is cut and no "&amp;" appears there. The 61-character title
    // is cut the same way.
    const std::string caption = std::string(59, 'c') + "&" + "tail";
    const std::string title = std::string(60, 't') + "!";
    Make("", {TWebAlbum{title, {TWebPhoto{caption, {}, "x.jpg", "x.jpg"}}}});
    const std::string cutCaption = std::string(59, 'c') + "\u2026";
    const std::string cutTitle = std::string(59, 't') + "\u2026";
    EXPECT_THAT(Pages["Web/album-1.html"], HasSubstr("<span class=\"caption\">" + cutCaption + "</span>"));
    EXPECT_THAT(Pages["index.html"], HasSubstr("<span class=\"caption\">" + cutTitle + "</span>"));
    EXPECT_THAT(Pages["Web/album-1.html"], HasSubstr("<h1>" + title + "</h1>"));
    const std::string& photo = Pages["Web/album-1-photo-1.html"];
    const std::string whole = std::string(59, 'c') + "&amp;tail";
    // The photo page keeps the whole caption, with the '&' escaped both in the heading and in the
    // alt text.
    EXPECT_THAT(photo, HasSubstr("<h1>" + whole + "</h1>"));
    EXPECT_THAT(photo, HasSubstr("alt=\"" + whole + "\""));

    Pages.clear();
    // Exactly 60 characters is within the limit: neither text is cut.
    Make("", {TWebAlbum{std::string(60, 't'), {TWebPhoto{std::string(60, 'c'), {}, "x.jpg", "x.jpg"}}}});
    EXPECT_THAT(Pages["Web/album-1.html"], HasSubstr("<span class=\"caption\">" + std::string(60, 'c') + "</span>"));
    EXPECT_THAT(Pages["index.html"], HasSubstr("<span class=\"caption\">" + std::string(60, 't') + "</span>"));
}

// A right-to-left override in any album text would show the text after it backwards, up to
// the end of its paragraph: no page holds one.
TEST_F(WebPagesTest, NoPageHoldsABidirectionalControl) {
    // Controls are placed in the album title, the caption, both note lines and the disc title, so
    // every kind of text is covered.
    TWebAlbum album{"Trip\u202E", {}};
    album.Photos.push_back({"\u202Egpj.exe", {"note \u2067one", "\u202Dtwo"}, "a.jpg", "a.jpg"});
    Make("Disc \u2066", {album});
    for (const auto& [path, text] : Pages)
        for (const char* control : {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u2066", "\u2067", "\u2068", "\u2069"})
            EXPECT_THAT(text, Not(HasSubstr(control))) << path;
    // With U+202E dropped, the caption reads in its stored order, "gpj.exe", instead of being
    // shown reversed.
    EXPECT_THAT(Pages["Web/album-1-photo-1.html"], HasSubstr("<h1>gpj.exe</h1>"));
    EXPECT_THAT(Pages["Web/album-1-photo-1.html"], HasSubstr("note one<br>\ntwo"));
}

TEST_F(WebPagesTest, OnePhotoAndOneAlbumAreCountedInTheSingular) {
    // One album with one photo reaches every place a count is written in the singular.
    Make("T", {TWebAlbum{"A", {TWebPhoto{"x", {}, "x.jpg", "x.jpg"}}}});
    EXPECT_THAT(Pages["index.html"], HasSubstr("<p class=\"count\">1 album</p>"));
    EXPECT_THAT(Pages["index.html"], HasSubstr("<span class=\"count\">1 photo</span>"));
    EXPECT_THAT(Pages["Web/album-1-photo-1.html"], HasSubstr("<span class=\"pos\">1 of 1</span>"));
    // A single photo has neither neighbour, so "next" is inactive as well as "prev".
    EXPECT_THAT(Pages["Web/album-1-photo-1.html"], HasSubstr("<span id=\"next\" class=\"off\">"));
}

} // namespace
