// The date a photo was taken, from its image file, under its caption in the disc's web pages.
#include "disc_content_fixture.h"
#include "disc_web.h"
#include "iso_records.h"
#include "sample_photo.h"
#include "test_pictures.h"
#include "web_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;

TEST(WebDatesTest, TheDateStandsUnderTheCaptionWhereItIsKnown) {
    TWebAlbum album{"Trip", {}};
    album.Photos.push_back({"Beach", {"windy"}, "a.jpg", "a.jpg", "2024-05-17 14:03:21"});
    album.Photos.push_back({"Dunes", {}, "b.jpg", "b.jpg"});
    std::map<std::string, std::string> pages;
    for (TWebPage& page : WebPages("", {album})) pages[page.Path] = page.Text;

    EXPECT_THAT(pages["Web/album-1-photo-1.html"],
                HasSubstr("<h1>Beach</h1>\n<p class=\"count\">2024-05-17 14:03:21</p>\n<p class=\"notes\">windy"));
    EXPECT_THAT(pages["Web/album-1.html"],
                HasSubstr("<span class=\"caption\">Beach</span><span class=\"count\">2024-05-17 14:03:21</span>"));
    EXPECT_THAT(pages["Web/album-1-photo-2.html"], Not(HasSubstr("class=\"count\"")));
    EXPECT_THAT(pages["Web/album-1.html"], HasSubstr("<span class=\"caption\">Dunes</span></a>"));
}

class WebDatesDiscTest : public DiscContentFixture {};

// The pages made ahead and those made from the tree read the same dates; the CD window's
// estimate, which reads no file, is not below what is written.
TEST_F(WebDatesDiscTest, TheDiscsPagesCarryTheDatesOfItsImages) {
    Albums.AddAlbum("Trip", 0, {"a.jpg", "b.jpg"});
    WriteBytes(Albums.Folders.ImageDir + "a.jpg", SamplePhoto(NoisePicture(16, 16, 1), 80, 1));
    const TDiscContent content = Content("Summer");
    Build(content);
    std::map<std::string, std::string> written;
    int64_t sectors = 0;
    for (const TFEntry* e = Burner.FindDir("\\Web")->FirstChild; e; e = e->Next) {
        written[e->LongName] = *e->Data;
        sectors += SectorsFor(e->Size);
    }
    EXPECT_THAT(written["album-1-photo-1.html"], HasSubstr("<p class=\"count\">2024-05-17 14:03:21</p>"));
    EXPECT_THAT(written["album-1-photo-2.html"], Not(HasSubstr("class=\"count\"")));
    for (const TWebPage& page : WebPages(content.Title, WebAlbumsOnDisc(Burner, content))) {
        if (page.Path == "index.html") continue;
        EXPECT_EQ(written[page.Path.substr(4)], page.Text) << page.Path;
    }
    EXPECT_GE(WebPagesSectors(content.Title, content.Albums), sectors + 1);  // and index.html
}
