// `fotolark --import FOLDER --album TITLE`: the folder's pictures go into the album file
// without the window, with the same summary, printed.
#include "ui_fixture.h"

#include "command_line_import.h"
#include "jpeg_io.h"
#include "test_pictures.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

// Fixture that makes a sample folder and runs the import in this process, collecting both output
// streams.
class CommandLineImportTest : public MainFormTest {
protected:
    // Makes <Base>/phone with two readable JPEGs under DCIM and a file broken.jpg that holds plain
    // text, so one run reports 2 added and 1 unreadable; seeds 0 and 1 make the two pictures
    // differ.
    std::string Folder() {
        const fs::path folder = Base / "phone";
        fs::create_directories(folder / "DCIM");
        for (int i = 0; i < 2; ++i)
            WriteJpegFile(NoisePicture(24, 16, std::uint32_t(i)), (folder / "DCIM" / ("p" + std::to_string(i) + ".jpg")).string(), 90);
        std::ofstream(folder / "broken.jpg") << "no picture";
        return folder.string();
    }
    // String streams take the place of the console; printed holds standard output followed by
    // standard error, so the summary comes first and the per-file messages after it.
    int Import(const std::string& folder, const std::string& title, std::string& printed) {
        std::ostringstream out, err;
        const int status = RunCommandLineImport(folder, title, out, err);
        printed = out.str() + err.str();
        return status;
    }
};

TEST_F(CommandLineImportTest, AddsToTheAlbumOfThatTitleOnceAndPrintsTheSummary) {
    WriteAlbum("a.alb", "Holiday", 0, {"Beach"});
    const std::string folder = Folder();
    std::string printed;
    // The album title is matched without regard to case: "HOLIDAY" finds the album titled
    // "Holiday". Status 0 means the import ran.
    ASSERT_EQ(Import(folder, "HOLIDAY", printed), 0) << printed;
    // Only the text up to the first double space is compared, which is the three summary lines;
    // the lines after it name single files, such as broken.jpg with its reason.
    EXPECT_EQ(printed.substr(0, printed.find("  ")), "Added: 2\nAlready in albums: 0\nUnreadable: 1\n");
    EXPECT_NE(printed.find(folder + "/broken.jpg: "), std::string::npos) << printed;
    const auto album = TAlbum::CreateFromFile(Folders.AlbumDir + "a.alb");
    // One photo already there plus two added gives 3, and the added ones come after Beach, so
    // p0.jpg sits at index 1.
    ASSERT_EQ(album->Project.PhotoCount(), 3);
    EXPECT_EQ(album->Project.PhotoAt(1)->FileName, "p0.jpg");
    EXPECT_TRUE(fs::exists(Folders.ThumbDir + "p1.jpg"));

    // A second run over the same folder finds both pictures already in albums, so the album still
    // has 3 photos.
    ASSERT_EQ(Import(folder, "Holiday", printed), 0);
    EXPECT_EQ(printed.substr(0, printed.find("  ")), "Added: 0\nAlready in albums: 2\nUnreadable: 1\n");
    EXPECT_EQ(TAlbum::CreateFromFile(Folders.AlbumDir + "a.alb")->Project.PhotoCount(), 3);
}

TEST_F(CommandLineImportTest, AnAlbumOfANewTitleIsMadeAndAMissingFolderIsRefused) {
    std::string printed;
    ASSERT_EQ(Import(Folder(), "Phone", printed), 0) << printed;
    const TAlbumList albums = FindAlbums(Folders.AlbumDir);
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0]->Title, "Phone");
    EXPECT_EQ(albums[0]->Project.PhotoCount(), 2);

    // A path that does not exist gives status 1 and a message rather than an empty import.
    EXPECT_EQ(Import((Base / "nowhere").string(), "Phone", printed), 1);
    EXPECT_NE(printed.find("is not a folder"), std::string::npos);
}

// The program itself: a request without an album title gets the usage text and status 2.
TEST(CommandLineImportOptions, AnIncompleteRequestGetsTheUsage) {
    // Each request is incomplete: no --album, --album with no title, or --album with no --import.
    for (const char* arguments : {"--import /tmp", "--import /tmp --album", "--album Trip"}) {
        // 2>&1 sends standard error into the pipe as well, so the usage text is caught on
        // whichever stream it is printed.
        const std::string command = std::string(FOTOLARK_PROGRAM) + " " + arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_TRUE(pipe);
        std::string output;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        // pclose returns a wait status; WEXITSTATUS takes the program's exit code from it, which
        // must be 2.
        const int status = pclose(pipe);
        EXPECT_EQ(WEXITSTATUS(status), 2) << arguments;
        EXPECT_NE(output.find("fotolark --import FOLDER --album TITLE"), std::string::npos) << arguments;
    }
}
