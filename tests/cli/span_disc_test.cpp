// fotolark-disc --iso NAME.iso --span SIZE: albums two and a half times the size of a disc
// become a numbered set of images, each read back whole by xorriso, isoinfo and bsdtar.
#include "byte_reader.h"
#include "disc_options.h"
#include "disc_record.h"
#include "disc_tool_fixture.h"
#include "span_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// SpanSectorsOf turns a size into 2048-byte sectors and returns 0 when the size is refused. For
// example, 800K is 819200 bytes, which is 400 sectors; 2M is 2097152 bytes, which is 1024 sectors;
// 4096 bytes is 2 sectors. 100 bytes gives 0. Suffixes other than K, M or G, negative sizes,
// fractions, a bare suffix, an empty string and the fourteen-digit count also give 0.
TEST(SpanOptionsTest, SizesNamesAndUsage) {
    const struct {
        const char* Size;
        int64_t Sectors;
    } sizes[] = {{"cd", 333000},   {"dvd", 2295104},     {"dvd-dl", 4171712},
                 {"bd", 12219392}, {"bd-dl", 24438784},  {"800K", 400},
                 {"800k", 400},    {"2M", 1024},         {"1G", 524288},
                 {"4096", 2},      {"100", 0},           {"12X", 0},
                 {"M", 0},         {"-5M", 0},           {"1.5G", 0},
                 {"", 0},          {"99999999999999", 0}};
    for (const auto& size : sizes)
        EXPECT_EQ(SpanSectorsOf(size.Size), size.Sectors) << size.Size;

    // The number goes before the extension of the last path component only. A dot in a directory
    // such as /a.b is ignored, the case of .ISO is kept, and a name with no extension gets the
    // number at its end.
    EXPECT_EQ(SpannedImageName("out.iso", 2), "out-2.iso");
    EXPECT_EQ(SpannedImageName("/a.b/Family.ISO", 10), "/a.b/Family-10.ISO");
    EXPECT_EQ(SpannedImageName("/a.iso/image", 1), "/a.iso/image-1");

    TDiscOptions options;
    std::string error;
    ASSERT_TRUE(ParseDiscOptions({"--iso", "a.iso", "--span", "dvd"}, options, error)) << error;
    EXPECT_EQ(options.SpanSectors, 2295104);
    EXPECT_FALSE(ParseDiscOptions({"--iso", "a.iso", "--span", "huge"}, options, error));
    EXPECT_EQ(error,
              "'huge' is no disc size: give bytes with K, M or G, or cd, dvd, dvd-dl, bd or bd-dl");
    TDiscOptions folder;
    EXPECT_FALSE(ParseDiscOptions({"--folder", "/media", "--span", "cd"}, folder, error));
    EXPECT_EQ(error, "--span needs --iso FILE or --drive LETTER");
    TDiscOptions bare;
    // With --iso, --span needs a size. With --drive, --span followed by another option takes
    // kSpanDiscSize, and the next option is still parsed.
    EXPECT_FALSE(ParseDiscOptions({"--iso", "a.iso", "--span"}, bare, error));
    EXPECT_EQ(error, "--span needs a SIZE with --iso");
    TDiscOptions drive;
    ASSERT_TRUE(ParseDiscOptions({"--drive", "D", "--span", "--title", "T"}, drive, error))
        << error;
    EXPECT_EQ(drive.SpanSectors, kSpanDiscSize);
    EXPECT_EQ(drive.Title, "T");
}

// 400 sectors of 2048 bytes is 819200 bytes.
constexpr int64_t kDiscSectors = 400; // "800K"

class SpanDiscTest : public TDiscToolFixture {
protected:
    std::string Base = Scratch.Path() + "/base";
    std::string Set = Scratch.Path() + "/set.iso";

    void SetUp() override {
        // Temp is created here because each run points TMPDIR at it, and the first test checks
        // afterwards that it is empty.
        fs::create_directories(Temp);
        // Five albums of ten photos (about 110 sectors each) and one of forty, larger than a disc:
        // two and a half discs of photos.
        for (int a = 0; a < 5; ++a)
            Albums.AddAlbum("Album " + std::to_string(a), a,
                            TAlbumFolder::NumberedPhotos("a" + std::to_string(a) + "p", 10));
        Albums.AddAlbum("Big", 5, TAlbumFolder::NumberedPhotos("big", 40));
    }

    // more is appended as it is, so it has to begin with a space.
    TCommandResult Span(const std::string& more = "") {
        return RunCommand("TMPDIR=" + Quote(Temp) + " " + Quote(FOTOLARK_DISC) + " --iso " +
                          Quote(Set) + " --span 800K --base " + Quote(Base) + " --viewer " +
                          Quote(Viewer) + more);
    }
    // The name SpannedImageName gives set.iso for disc n, for example set-2.iso.
    std::string Image(int n) const { return Scratch.Path() + "/set-" + std::to_string(n) + ".iso"; }

    // The albums of the Albums.dat on a disc: title and photo names.
    static std::map<std::string, std::vector<std::string>> CatalogueOf(const std::string& root) {
        // Albums.dat holds a 4-byte album count, then for each album an 8-byte length and that
        // many bytes of record. TByteReader copies the bytes straight into the integers. Albums
        // that share a title are merged into one entry, and the map keeps them in title order.
        std::map<std::string, std::vector<std::string>> albums;
        const std::string bytes = ReadBytes(root + "Albums.dat");
        TByteReader in(bytes);
        int32_t count = 0;
        in.Read(&count, 4);
        for (int32_t i = 0; i < count; ++i) {
            int64_t length = 0;
            in.Read(&length, 8);
            std::string record(static_cast<size_t>(length), '\0');
            in.Read(record.data(), record.size());
            TByteReader recordIn(record);
            TAlbum album;
            album.ReadFromStream(recordIn);
            std::vector<std::string>& photos = albums[album.Title];
            for (const auto& entry : album.Project.Photos())
                photos.push_back(entry.Photo->FileName);
        }
        return albums;
    }
};

TEST_F(SpanDiscTest, TheAlbumsBecomeANumberedSetOfCompleteDiscs) {
    const TCommandResult run = Span();
    ASSERT_EQ(run.Status, 0) << run.Output;
    int count = 0;
    // Counts the images by probing set-1.iso, set-2.iso and so on until one is missing.
    while (fs::exists(Image(count + 1)))
        ++count;
    // The albums fill about two and a half discs, so there must be at least three images.
    ASSERT_GE(count, 3) << run.Output;
    EXPECT_NE(run.Output.find("Disc 1 of " + std::to_string(count) + " (" + Image(1) + "): "),
              std::string::npos)
        << run.Output;

    std::map<std::string, int> discOfPhoto;
    std::set<std::string> titles;
    for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE(Image(n));
        const std::string of = std::to_string(n) + " of " + std::to_string(count);
        // Each image fits a disc: at most 400 × 2048 = 819200 bytes.
        EXPECT_LE(static_cast<int64_t>(fs::file_size(Image(n))), kDiscSectors * 2048);
        const TCommandResult info = RunCommand("isoinfo -d -i " + Quote(Image(n)));
        // isoinfo -d prints the volume id. For disc 2 of 3 it must read "Fotolark 2 of 3".
        EXPECT_NE(info.Output.find("Volume id: Fotolark " + of + "\n"), std::string::npos)
            << info.Output;
        const TCommandResult listing = RunCommand("bsdtar -tf " + Quote(Image(n)));
        ASSERT_EQ(listing.Status, 0) << listing.Output;
        // Each name is matched with its trailing newline so that it matches the end of a listing
        // line.
        for (const char* file : {"Diorama.exe", "autorun.inf", "Albums.dat", "index.html",
                                 "Web/album-1.html", "Web/style.css"})
            EXPECT_NE(listing.Output.find(std::string(file) + "\n"), std::string::npos)
                << file << "\n"
                << listing.Output;

        const std::string root = ExtractTree(Image(n), "norock", "disc" + std::to_string(n)) + "/";
        EXPECT_EQ(ReadBytes(root + "Diorama.exe"), "MZ stand-in viewer");
        const std::string index = ReadBytes(root + "index.html");
        EXPECT_NE(index.find("<p class=\"disc\">Disc " + of + "</p>"), std::string::npos) << index;
        // Every link of the index leads to a file of this disc.
        static const std::regex link("(?:href|src)=\"([^\"]*)\"");
        for (std::sregex_iterator m(index.begin(), index.end(), link), end; m != end; ++m)
            EXPECT_TRUE(fs::exists(root + (*m)[1].str())) << (*m)[1].str();
        // Its albums: their photos on it with their bytes, each photo on one disc of the set.
        size_t albumOnDisc = 0;
        for (const auto& [title, photos] : CatalogueOf(root)) {
            titles.insert(title);
            // Albums are numbered in the map's title order, so the n-th title must be the link
            // text of Web/album-n.html.
            EXPECT_NE(index.find("Web/album-" + std::to_string(++albumOnDisc) + ".html\">" + title +
                                 "</a>"),
                      std::string::npos)
                << title << " is linked in the list of the set";
            for (const std::string& photo : photos) {
                EXPECT_EQ(ReadBytes(root + "Images/" + photo), TAlbumFolder::ImageBytes(photo))
                    << photo;
                EXPECT_EQ(ReadBytes(root + "Thumbs/" + photo), TAlbumFolder::ThumbBytes(photo))
                    << photo;
                // emplace fails when the photo was already recorded for an earlier disc.
                EXPECT_TRUE(discOfPhoto.emplace(photo, n).second) << photo << " is on two discs";
            }
        }
        // The whole set is listed on every index.
        for (int other = 1; other <= count; ++other)
            EXPECT_NE(index.find("<b>Disc " + std::to_string(other) + " of " +
                                 std::to_string(count) + "</b>"),
                      std::string::npos);
        // isoinfo -f lists the plain ISO 9660 names, which are upper case with a ;1 version
        // suffix.
        const TCommandResult iso = RunCommand("isoinfo -f -i " + Quote(Image(n)));
        EXPECT_NE(iso.Output.find("/ALBUMS.DAT;1"), std::string::npos) << iso.Output;
    }
    // All 90 photos (5 × 10 + 40) appear exactly once across the set.
    EXPECT_EQ(discOfPhoto.size(), 5u * 10 + 40);
    // The forty-photo album is larger than a disc, so it appears only as numbered parts. Each
    // ten-photo album keeps its plain title.
    EXPECT_TRUE(titles.count("Big (1 of 2)") || titles.count("Big (1 of 3)"))
        << "the big album is split";
    EXPECT_FALSE(titles.count("Big"));
    for (int a = 0; a < 5; ++a)
        EXPECT_TRUE(titles.count("Album " + std::to_string(a))) << "never split";
    // The name given to --iso itself is never written; only the numbered images are.
    EXPECT_FALSE(fs::exists(Set)) << "only the numbered images";

    // The set joins the record of discs: nothing is left to write.
    TDiscRecord record;
    std::string error;
    ASSERT_TRUE(ReadDiscRecord(Albums.Folders.AlbumDir + "Discs.txt", record, error));
    // Every image of the set is added to Discs.txt.
    EXPECT_EQ(record.Discs.size(), static_cast<size_t>(count));
    EXPECT_EQ(RunCommand(Quote(FOTOLARK_DISC) + " --not-on-disc --base " + Quote(Base)).Status, 0);
    EXPECT_TRUE(fs::is_empty(Temp));
}

// The photo alone takes all 400 sectors of a disc. The saved album records the same size as the
// file, and the tool must stop with status 1 before it writes the first image.
TEST_F(SpanDiscTest, APhotoLargerThanADiscIsRefusedBeforeAnythingIsWritten) {
    Albums.AddAlbum("Huge", 6, {"huge.jpg"});
    const std::string huge = Albums.Folders.ImageDir + "huge.jpg";
    std::ofstream(huge, std::ios::binary) << PatternBytes(kDiscSectors * 2048, 7);
    TAlbumList found = FindAlbums(Albums.Folders.AlbumDir);
    for (auto& album : found)
        if (album->Title == "Huge") {
            album->Project.PhotoAt(0)->ImageSize = static_cast<int32_t>(kDiscSectors * 2048);
            album->SaveToFile(Albums.Folders.AlbumDir + album->AlbumFile);
        }
    const TCommandResult run = Span();
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Output.find(
                  "fotolark-disc: The photo huge.jpg of the album \"Huge\" is larger than a disc."),
              std::string::npos)
        << run.Output;
    EXPECT_FALSE(fs::exists(Image(1)));
}

} // namespace
