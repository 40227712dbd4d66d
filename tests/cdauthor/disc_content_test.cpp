// The content of an album disc: temporary files, their texts, and the order of the tree.
#include "disc_content_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using DiscContentTest = DiscContentFixture;

// With an empty title, title.txt appears neither in the tree nor in the temporary folder, and both
// the autorun label and the volume id take fixed names. The root holds autorun.inf first, then the
// viewer, the catalogue, the two photo folders and the web pages.
TEST_F(DiscContentTest, EmptyTitle) {
    Albums.AddAlbum("Holidays", 0, {"a.jpg"});
    Build(Content(""));
    EXPECT_EQ(Names(Burner.RootDir()),
              (std::vector<std::string>{"autorun.inf", "Diorama.exe", "Albums.dat", "Images", "Thumbs", "index.html", "Web"}));
    // Each autorun.inf line ends with CR LF, including the last one.
    EXPECT_EQ(ReadBytes(Temp.AutorunPath()),
              "[autorun]\r\nopen=Diorama.exe\r\nicon=Diorama.exe\r\nlabel=Photo Album Viewer\r\n");
    EXPECT_FALSE(fs::exists(Temp.TitlePath()));
    EXPECT_EQ(VolumeIdFor(""), "Fotolark");
}

TEST_F(DiscContentTest, TitledDisc) {
    Albums.AddAlbum("Holidays", 0, {"a.jpg"});
    Build(Content("Summer 2004"));
    EXPECT_EQ(Names(Burner.RootDir()),
              (std::vector<std::string>{"autorun.inf", "title.txt", "Diorama.exe", "Albums.dat", "Images", "Thumbs",
                                        "index.html", "Web"}));
    const std::string autorun = ReadBytes(Temp.AutorunPath());
    EXPECT_TRUE(autorun.ends_with("\r\nlabel=Summer 2004\r\n")) << autorun;
    EXPECT_EQ(ReadBytes(Temp.TitlePath()), "Summer 2004\r\n");
    EXPECT_EQ(VolumeIdFor("Summer 2004"), "Summer 2004");
    // title.txt is the root's second entry, and its source is the temporary file itself.
    EXPECT_EQ(Burner.RootDir()->FirstChild->Next->SourcePath, Temp.TitlePath());
}

// Even an album without photos gives the disc its Images and Thumbs folders. The catalogue in the
// temporary folder holds exactly what WriteAlbumCatalogue writes for the same layout.
TEST_F(DiscContentTest, OneEmptyAlbumStillGetsBothFoldersAndItsCatalogue) {
    Albums.AddAlbum("Empty", 0, {});
    const TDiscContent content = Content("");
    Build(content);
    ASSERT_NE(Burner.FindDir("\\Images"), nullptr);
    ASSERT_NE(Burner.FindDir("\\Thumbs"), nullptr);
    EXPECT_EQ(Names(Burner.FindDir("\\Images")), std::vector<std::string>{});
    std::ostringstream catalogue(std::ios::binary);
    WriteAlbumCatalogue(catalogue, content.Albums);
    EXPECT_EQ(ReadBytes(Temp.CataloguePath()), catalogue.str());
    EXPECT_EQ(ReadBytes(Temp.CataloguePath()).substr(0, 4), std::string("\x01\x00\x00\x00", 4));
}

// "Second" is added before "First", but the disc follows the album positions, so First's photos
// come first. shared.jpg is in both albums yet lands once, at its first place. gone.jpg was never
// written, so both its image and its thumbnail are left out, which gives two entries.
TEST_F(DiscContentTest, PhotosInLayoutOrderASharedPhotoOnceAndMissingFilesLeftOut) {
    Albums.AddAlbum("Second", 1, {"c.jpg", "shared.jpg"});
    Albums.AddAlbum("First", 0, {"b.jpg", "shared.jpg", "gone.jpg"}, {"gone.jpg"});
    Build(Content(""));
    const std::vector<std::string> expected{"b.jpg", "shared.jpg", "c.jpg"};
    EXPECT_EQ(Names(Burner.FindDir("\\Images")), expected);
    EXPECT_EQ(Names(Burner.FindDir("\\Thumbs")), expected);
    // A thumbnail entry's source is the file in the thumbnail folder, not the image of the same
    // name.
    EXPECT_EQ(Burner.FindDir("\\Thumbs")->FirstChild->SourcePath, Albums.Folders.ThumbDir + "b.jpg");
    // Each left-out file gets one line with its disc path, the reason and its source path, and a
    // count line closes the report.
    EXPECT_EQ(LeftOutReport(Burner.LeftOutFiles()),
              (std::vector<std::string>{"\\Images\\gone.jpg: missing (" + Albums.Folders.ImageDir + "gone.jpg)",
                                        "\\Thumbs\\gone.jpg: missing (" + Albums.Folders.ThumbDir + "gone.jpg)",
                                        "2 files were left out of the disc."}));
}

// Two photos whose names differ only in letter case cannot both be on a disc: the second is
// left out and reported, not dropped in silence.
TEST_F(DiscContentTest, APhotoWhoseNameDiffersOnlyInCaseIsReported) {
    // beach.jpg comes first, so it is the one kept, and Beach.JPG clashes with it.
    Albums.AddAlbum("Holidays", 0, {"beach.jpg", "Beach.JPG"});
    Build(Content(""));
    EXPECT_EQ(Names(Burner.FindDir("\\Images")), std::vector<std::string>{"beach.jpg"});
    EXPECT_TRUE(Burner.WasLeftOut("\\Images\\Beach.JPG"));
    const std::vector<std::string> report = LeftOutReport(Burner.LeftOutFiles());
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[0], "\\Images\\Beach.JPG: name differs only in letter case from beach.jpg (" +
                             Albums.Folders.ImageDir + "Beach.JPG)");
    EXPECT_EQ(report[2], "2 files were left out of the disc.");
    // An empty list gives no lines at all, not even a count. A single entry uses the singular
    // "file".
    EXPECT_EQ(LeftOutReport({}), std::vector<std::string>{});
    EXPECT_EQ(LeftOutReport({Burner.LeftOutFiles()[0]}).back(), "1 file was left out of the disc.");
}

// Each album read damaged gets a line, in layout order; an untitled one is named by its file.
TEST_F(DiscContentTest, DamagedAlbumsAreReportedWithThePhotosTheyLost) {
    // Trace: "One" loses 1 of its 2 records, so "1 photo left out". Position 2 has no title, so it
    // is named by album2.alb, and it loses 2 records. "Trailing" has extra bytes after its
    // records, so how many photos it lost is not known. "Sound" is intact and gets no line.
    Albums.AddAlbum("Sound", 0, {"a.jpg"});
    Albums.AddAlbum("One", 1, {"a.jpg", "b.jpg"});
    Albums.AddAlbum("", 2, {"a.jpg", "b.jpg", "c.jpg"});
    Albums.AddAlbum("Trailing", 3, {"a.jpg"});
    Albums.CutOffPhotos(1, 1);
    Albums.CutOffPhotos(2, 2);
    // Appends four bytes after the last record of album3.alb.
    std::ofstream(Albums.Folders.AlbumDir + "album3.alb", std::ios::binary | std::ios::app) << "more";
    const std::vector<const TAlbum*> layout = Content("").Albums;
    EXPECT_EQ(DamagedAlbumsReport(layout),
              (std::vector<std::string>{"Album \"One\" was read damaged: 1 photo left out.",
                                        "Album \"album2.alb\" was read damaged: 2 photos left out.",
                                        "Album \"Trailing\" was read damaged: photos may be left out."}));
    // A layout holding only the intact album gives an empty report.
    EXPECT_EQ(DamagedAlbumsReport({layout[0]}), std::vector<std::string>{});
}

TEST_F(DiscContentTest, AMissingViewerIsLeftOutAndListed) {
    TDiscContent content = Content("");
    // The viewer path points into a folder that does not exist, so the root goes without
    // Diorama.exe and the left-out list names it.
    content.ViewerPath = Scratch.Path() + "/nowhere/Diorama.exe";
    Build(content);
    EXPECT_EQ(Names(Burner.RootDir()),
              (std::vector<std::string>{"autorun.inf", "Albums.dat", "Images", "Thumbs", "index.html", "Web"}));
    EXPECT_TRUE(Burner.WasLeftOut("\\Diorama.exe"));
}

// autorun.inf opens Diorama.exe, so the viewer has that name on the disc whatever its file is called.
TEST_F(DiscContentTest, TheViewerIsAlwaysDioramaExeOnTheDisc) {
    TDiscContent content = Content("");
    // Scratch.Write returns the path it wrote, and that path becomes the viewer's source.
    content.ViewerPath = Scratch.Write("viewer-2.1.exe", "MZ another build");
    Build(content);
    EXPECT_EQ(Names(Burner.RootDir()),
              (std::vector<std::string>{"autorun.inf", "Diorama.exe", "Albums.dat", "Images", "Thumbs", "index.html", "Web"}));
    EXPECT_EQ(Burner.RootDir()->FirstChild->Next->SourcePath, content.ViewerPath);
    // The disc name is fixed and its short form is in capitals, while the source keeps its own
    // file name.
    EXPECT_EQ(Burner.RootDir()->FirstChild->Next->ShortName, "DIORAMA.EXE");
}

// A line break in the title would add lines to autorun.inf.
TEST_F(DiscContentTest, ATitleWithAControlCharacterIsRefused) {
    // The first title would add an open= line to autorun.inf. Tab, BEL and DEL (0x7F) count as
    // control characters too. Each attempt gets a fresh temporary folder, and a refused build
    // writes no autorun.inf into it.
    for (const char* title : {"Summer\r\nopen=evil.exe", "Tab\there", "Bell\a", "Del\x7F"}) {
        EXPECT_TRUE(HasControlCharacters(title)) << title;
        TDiscTempFiles temp;
        ASSERT_TRUE(temp.Create(Scratch.Path()));
        std::string error;
        EXPECT_FALSE(BuildDiscContent(Burner, Content(title), temp, error));
        EXPECT_EQ(error, "The title holds a control character, such as a line break");
        EXPECT_FALSE(fs::exists(temp.AutorunPath()));
    }
    // UTF-8 letters and symbols beyond ASCII are not control characters.
    EXPECT_FALSE(HasControlCharacters("Grüße aus Köln, Sommer 2004 ☀"));
}

// An image file never replaces what the disc is made from, under any name, nor lands in the
// folders that hold the albums and photos.
TEST_F(DiscContentTest, ImageTargetsThatWouldOverwriteAnInputAreRefused) {
    Albums.AddAlbum("Holidays", 0, {"a.jpg"});
    // Both albums share the same storage folders, so "Other" still sets which folders count as
    // inputs even after it is dropped from the layout.
    Albums.AddAlbum("Other", 1, {"z.jpg"});  // not in the layout below, but read by the job
    const TDiscContent content = [&] {
        TDiscContent all = Content("");
        // "Other" has the last position, so pop_back removes it from the layout.
        all.Albums.pop_back();
        return all;
    }();
    const TStorageFolders& folders = Albums.Folders;
    const std::string base = Scratch.Path() + "/base/";
    // These links give the names of .iso files to an existing photo and album file. The refusal
    // names the input each one really is.
    fs::create_hard_link(folders.ImageDir + "a.jpg", Scratch.Path() + "/hard-link.iso");
    fs::create_symlink(folders.AlbumDir + "album0.alb", Scratch.Path() + "/link.iso");
    fs::create_directory(Scratch.Path() + "/elsewhere");
    const struct {
        std::string Target;
        std::string Refusal;  // empty: accepted
    } cases[] = {
        {folders.ImageDir + "a.jpg", " is inside " + folders.ImageDir},
        {folders.ImageDir + "new.iso", " is inside " + folders.ImageDir},
        {folders.ThumbDir + "new.iso", " is inside " + folders.AlbumDir},
        {folders.AlbumDir + "album1.alb", " is inside " + folders.AlbumDir},
        {base + "Images/../Albums/x.iso", " is inside " + folders.AlbumDir},
        {base + "Images", " is " + folders.ImageDir + ", which holds your albums and photos"},
        {Scratch.Path() + "/hard-link.iso", " is " + folders.ImageDir + "a.jpg, which goes onto the disc"},
        {Scratch.Path() + "/link.iso", " is " + folders.AlbumDir + "album0.alb, which goes onto the disc"},
        {content.ViewerPath, " is " + content.ViewerPath + ", which goes onto the disc"},
        {Scratch.Path() + "/elsewhere/../base/Images/b.iso", " is inside " + folders.ImageDir},
        {base + "out.iso", ""},
        {base + "Images/../out.iso", ""},
        {Scratch.Path() + "/elsewhere/out.iso", ""},
        {"relative.iso", ""},
    };
    // ".." steps are resolved before comparing, so "Images/../Albums/x.iso" is inside the album
    // folder, while "Images/../out.iso" is the base folder itself and is accepted. A relative name
    // is accepted too.
    for (const auto& c : cases) {
        const std::string refusal = ImageTargetRefusal(c.Target, content);
        // Only the start of the refusal is compared, through find returning 0, so the message may
        // go on after the expected part.
        if (c.Refusal.empty()) EXPECT_EQ(refusal, "") << c.Target;
        else EXPECT_EQ(refusal.find(c.Target + c.Refusal), 0u) << c.Target << ": " << refusal;
    }
}

// EndDiscJob deletes the temporary folder with every file in it and empties the tree, so the
// counts show only the root folder left.
TEST_F(DiscContentTest, EndOfJobDeletesTheTemporaryFilesAndEmptiesTheTree) {
    Albums.AddAlbum("Holidays", 0, {"a.jpg"});
    Build(Content("Title"));
    const std::string folder = Temp.Folder();
    ASSERT_TRUE(fs::exists(Temp.TitlePath()));
    EndDiscJob(Burner, Temp);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(DirCount, 1);
    EXPECT_EQ(FileCount, 0);
}

// Two Create calls in one folder give different folders, each named with the "fotolark-disc-"
// prefix. Create fails when its parent folder does not exist.
TEST_F(DiscContentTest, EveryJobHasItsOwnTemporaryFolder) {
    TDiscTempFiles other;
    ASSERT_TRUE(Temp.Create(Scratch.Path()));
    ASSERT_TRUE(other.Create(Scratch.Path()));
    EXPECT_NE(Temp.Folder(), other.Folder());
    EXPECT_TRUE(Temp.Folder().starts_with(Scratch.Path() + "/fotolark-disc-"));
    EXPECT_EQ(FileNamePart(Temp.CataloguePath()), "Albums.dat");
    EXPECT_FALSE(TDiscTempFiles().Create(Scratch.Path() + "/missing"));
}

// The job folders that a process of ours left when it ended in the middle of a job go when
// the next job makes its own; a folder holding anything else than our files stays.
TEST_F(DiscContentTest, JobFoldersOfEndedProcessesAreRemoved) {
    // The child exits at once and is reaped, so its pid names a process that has ended.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    const std::string ended = "fotolark-disc-" + std::to_string(child);
    const std::string running = "fotolark-disc-" + std::to_string(getpid());
    // Folders are named "fotolark-disc-<pid>-<suffix>". The aB3dE6 folder holds only job files,
    // including a ".fotolark-<pid>-…tmp" file, so it goes. fG7hI8 holds keep.txt and stays. The
    // running process's own folder stays, and so does a folder whose name has no pid.
    Scratch.Write(ended + "-aB3dE6/autorun.inf", "[autorun]");
    Scratch.Write(ended + "-aB3dE6/Albums.dat", "albums");
    Scratch.Write(ended + "-aB3dE6/.fotolark-" + std::to_string(child) + "-00000000000000aa.tmp", "half");
    Scratch.Write(ended + "-fG7hI8/keep.txt", "not ours");
    Scratch.Write(running + "-jK9lM0/autorun.inf", "[autorun]");
    Scratch.Write("fotolark-disc-other/autorun.inf", "[autorun]");

    ASSERT_TRUE(Temp.Create(Scratch.Path()));
    EXPECT_FALSE(fs::exists(Scratch.Path() + "/" + ended + "-aB3dE6"));
    EXPECT_TRUE(fs::exists(Scratch.Path() + "/" + ended + "-fG7hI8/keep.txt"));
    EXPECT_TRUE(fs::exists(Scratch.Path() + "/" + running + "-jK9lM0/autorun.inf"));
    EXPECT_TRUE(fs::exists(Scratch.Path() + "/fotolark-disc-other/autorun.inf"));
    EXPECT_TRUE(Temp.Folder().starts_with(Scratch.Path() + "/" + running + "-"));
}

TEST_F(DiscContentTest, UnwritableTemporaryFolderIsReported) {
    ASSERT_TRUE(Temp.Create(Scratch.Path()));
    // A folder standing where the catalogue file goes makes writing it fail, and the error names
    // that path. The folder is removed again afterwards.
    fs::create_directory(Temp.CataloguePath());  // a folder where the file should go
    std::string error;
    EXPECT_FALSE(BuildDiscContent(Burner, Content(""), Temp, error));
    EXPECT_EQ(error, "Can't write the temporary file " + Temp.CataloguePath());
    fs::remove(Temp.CataloguePath());
}

TEST(BurnerSettingsTest, AlbumDiscConfiguration) {
    TMCDBurner burner;
    burner.IdVolume = "x";
    burner.SetCacheSize(8000000);
    burner.WritePostGap = false;
    // ApplyBurnerSettings overwrites what was set before it. The volume id becomes "Fotolark", the
    // cache size becomes 4194304 rather than 8000000, and the post gap is turned on.
    ApplyBurnerSettings(burner);
    EXPECT_EQ(burner.IdVolume, "Fotolark");
    EXPECT_EQ(burner.IdApplication, "Fotolark");
    EXPECT_EQ(burner.CacheSize(), 4194304);
    EXPECT_TRUE(burner.WritePostGap);
    EXPECT_TRUE(burner.JolietFileSystem);
    EXPECT_TRUE(burner.FinalizeDisc);
    EXPECT_FALSE(burner.TestWrite);
    EXPECT_FALSE(burner.ReplaceFile);
    EXPECT_EQ(burner.IdSystem, "");
    EXPECT_EQ(AddingFileMessage("a.jpg"), "Adding a.jpg to CD layout");
}

} // namespace
