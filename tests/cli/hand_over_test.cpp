// fotolark-disc --folder and --zip: the same tree as the image file, read by the public tools.
#include "disc_options.h"
#include "disc_tool_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// Each row must be refused with exactly its message. Then two valid command lines check where the
// target lands: --zip fills ZipFile and --folder fills FolderPlace. The row {"--folder"} has no
// value after the option, so the parser reports the missing value before it checks targets.
TEST(HandOverOptionsTest, OneTargetAtATime) {
    const struct {
        std::vector<std::string> Args;
        const char* Error;
    } cases[] = {
        {{"--folder", "/media/stick", "--zip", "a.zip"},
         "give only one of --iso FILE, --drive LETTER, --folder DIR and --zip FILE"},
        {{"--iso", "a.iso", "--folder", "/media/stick"},
         "give only one of --iso FILE, --drive LETTER, --folder DIR and --zip FILE"},
        {{"--drive", "E", "--zip", "a.zip"},
         "give only one of --iso FILE, --drive LETTER, --folder DIR and --zip FILE"},
        {{"--zip", "a.zip", "--test-write"}, "--test-write needs --drive LETTER"},
        {{"--folder"}, "option '--folder' needs a value"},
        {{"--compare", "x.iso", "--zip", "a.zip"},
         "--compare cannot be combined with --iso, --drive, --folder, --zip or --test-write"},
    };
    for (const auto& c : cases) {
        TDiscOptions options;
        std::string error;
        EXPECT_FALSE(ParseDiscOptions(c.Args, options, error));
        EXPECT_EQ(error, c.Error);
    }
    TDiscOptions options;
    std::string error;
    // A valid command line still parses when --title follows the target, so the checks above do
    // not refuse every extra option.
    ASSERT_TRUE(ParseDiscOptions({"--zip", "a.zip", "--title", "T"}, options, error)) << error;
    EXPECT_EQ(options.ZipFile, "a.zip");
    TDiscOptions folder;
    ASSERT_TRUE(ParseDiscOptions({"--folder", "/media/stick"}, folder, error)) << error;
    EXPECT_EQ(folder.FolderPlace, "/media/stick");
}

// Gives each test an existing folder named stick under the scratch folder, and a Run helper that
// builds the tool's command line.
class HandOverTest : public TDiscToolFixture {
protected:
    // Scratch is a member of the base fixture, so it is already built when this initializer runs.
    std::string Place = Scratch.Path() + "/stick";

    void SetUp() override {
        TDiscToolFixture::SetUp();
        // The target folder has to exist before --folder runs, because the tool writes a folder
        // named after the title inside it.
        fs::create_directories(Place);
    }
    TCommandResult Run(const std::string& target) {
        // TMPDIR points the tool at Temp so tests can check that it leaves no temporary files
        // behind. Every run gets the same title, base and viewer, so the folder, zip and image
        // outputs can be compared file by file.
        return RunCommand("TMPDIR=" + Quote(Temp) + " " + Quote(FOTOLARK_DISC) + " " + target +
                          " --title 'Summer 2004' --base " + Quote(Scratch.Path() + "/base") +
                          " --viewer " + Quote(Viewer));
    }
    // The tree of the image file the same albums give.
    std::map<std::string, std::string> DiscTree() {
        // Builds the image from the same albums and extracts it. ExportedTree drops the export
        // marker file, so only the album files are compared.
        const TCommandResult run = Run("--iso " + Quote(Iso));
        EXPECT_EQ(run.Status, 0) << run.Output;
        return ExportedTree(ExtractTree(Iso, "norock", "disc"));
    }
};

TEST_F(HandOverTest, TheFolderHoldsTheDiscsTree) {
    const TCommandResult run = Run("--folder " + Quote(Place));
    ASSERT_EQ(run.Status, 0) << run.Output;
    const std::string folder = Place + "/Summer 2004";
    EXPECT_NE(run.Output.find("fotolark-disc: Albums written to " + folder + "."),
              std::string::npos)
        << run.Output;
    const auto tree = DiscTree();
    // Expecting more than ten files keeps two empty trees from passing the equality check below.
    EXPECT_GT(tree.size(), 10u);
    EXPECT_EQ(ExportedTree(folder), tree);
    EXPECT_TRUE(fs::is_empty(Temp)) << "the temporary files are gone";
    // Writing again replaces the earlier export.
    const TCommandResult again = Run("--folder " + Quote(Place));
    ASSERT_EQ(again.Status, 0) << again.Output;
    EXPECT_EQ(ExportedTree(folder), tree);
}

// A folder with the title's name that holds only a user's file must stop the tool with status 2
// and stay exactly as it was.
TEST_F(HandOverTest, AForeignFolderIsRefusedAndUntouched) {
    Scratch.Write("stick/Summer 2004/letter.txt", "mine");
    const TCommandResult run = Run("--folder " + Quote(Place));
    EXPECT_EQ(run.Status, 2) << run.Output;
    EXPECT_NE(run.Output.find("already exists and was not written by Fotolark"), std::string::npos)
        << run.Output;
    // The whole of Place is compared, not only the title folder, so any stray file written beside
    // the title folder also fails the test.
    EXPECT_EQ(ExportedTree(Place),
              (std::map<std::string, std::string>{{"Summer 2004/letter.txt", "mine"}}));
}

TEST_F(HandOverTest, TheZipHoldsTheDiscsTree) {
    const std::string zip = Place + "/albums.zip";
    const TCommandResult run = Run("--zip " + Quote(zip));
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find("fotolark-disc: Albums written to " + zip + "."), std::string::npos)
        << run.Output;
    // ZipTree builds its map with FileTree and does not strip a marker, so the extracted zip must
    // match the image's tree with no extra file.
    EXPECT_EQ(ZipTree(zip, Scratch.Path() + "/unzipped"), DiscTree());
    // The inputs are never replaced.
    const std::string photo = Albums.Folders.ImageDir + "b.jpg";
    // A zip target that names one of the input photos must be refused with status 2, and the
    // photo's bytes must stay as they were.
    const TCommandResult refused = Run("--zip " + Quote(photo));
    EXPECT_EQ(refused.Status, 2) << refused.Output;
    EXPECT_EQ(ReadBytes(photo), TAlbumFolder::ImageBytes("b.jpg"));
}

// A photo page in a real browser (headless Chromium) on a touch screen: a swipe to the left
// shows the next photo, one to the right the previous, a short one stays. A page beside it
// holds the photo page in a frame and sends the touches.
TEST_F(HandOverTest, ASwipeMovesBetweenPhotos) {
    // Each case swipes from x = 300 on photo 2. Ending at 100 moves 200 to the left and shows
    // photo 3. Ending at 500 moves 200 to the right and shows photo 1. Ending at 260 moves only
    // 40, so photo 2 stays.
    ASSERT_EQ(Run("--folder " + Quote(Place)).Status, 0);
    const std::string web = Place + "/Summer 2004/Web/";
    const struct {
        int EndX;
        const char* Shown;
    } cases[] = {{100, "album-1-photo-3.html"}, {500, "album-1-photo-1.html"}, {260, "stayed"}};
    for (const auto& c : cases) {
        // The wrapper page's first onload dispatches the touches. If the frame navigates, the
        // second onload records the new page's file name. If it does not, the 2000 ms timer writes
        // "stayed". show keeps only its first value, so the timer cannot overwrite a navigation.
        const std::string wrapper = Scratch.Write(
            "swipe.html",
            "<!DOCTYPE html><html><body><iframe id=\"f\" src=\"" + web +
                "album-1-photo-2.html\"></iframe><script>\n"
                "var f = document.getElementById('f'), swiped = false;\n"
                "function show(text) { if (!document.body.dataset.now) document.body.dataset.now = "
                "text; }\n"
                "f.onload = function () {\n"
                "  if (swiped) return show(f.contentWindow.location.pathname.split('/').pop());\n"
                "  swiped = true;\n"
                "  var doc = f.contentDocument;\n"
                "  function touch(x) { return new Touch({identifier: 1, target: doc.body, clientX: "
                "x, clientY: 300}); }\n"
                "  var start = touch(300), end = touch(" +
                std::to_string(c.EndX) +
                ");\n"
                "  doc.dispatchEvent(new TouchEvent('touchstart', {touches: [start], "
                "changedTouches: [start], bubbles: true}));\n"
                "  doc.dispatchEvent(new TouchEvent('touchend', {touches: [], changedTouches: "
                "[end], bubbles: true}));\n"
                "  setTimeout(function () { show('stayed'); }, 2000);\n"
                "};\n</script></body></html>\n");
        // --virtual-time-budget lets the 2000 ms timer fire without waiting in real time.
        // --dump-dom prints the final page. --allow-file-access-from-files lets the wrapper reach
        // the framed file page's document.
        const TCommandResult run = RunCommand("chromium --headless --no-sandbox --disable-gpu "
                                              "--allow-file-access-from-files --user-data-dir=" +
                                              Quote(Scratch.Path() + "/browser") +
                                              " --virtual-time-budget=10000 --dump-dom " +
                                              Quote("file://" + wrapper) + " 2>/dev/null");
        // document.body.dataset.now is serialised as the data-now attribute of the body in the
        // dumped DOM.
        EXPECT_NE(run.Output.find(std::string("data-now=\"") + c.Shown + "\""), std::string::npos)
            << c.EndX << ": " << run.Output;
    }
}

// Small drives: a tmpfs of 64 KiB, and a FAT32 image through a loop device, where the machine
// lets this test mount them.
class MountedDriveTest : public HandOverTest {
protected:
    std::string Mount = Scratch.Path() + "/mnt";
    bool Mounted = false;

    // Mounting is tried only as root. Mounted records success so that TearDown unmounts only what
    // this test mounted.
    bool TryMount(const std::string& command) {
        if (geteuid() != 0) return false;
        fs::create_directories(Mount);
        Mounted = RunCommand(command).Status == 0;
        return Mounted;
    }
    // Unmounts before the scratch folder is removed, so its removal does not reach into the
    // mounted drive.
    void TearDown() override {
        if (Mounted) RunCommand("umount " + Quote(Mount));
    }
};

// The albums get a 200000-byte photo, which is more than the 65536 bytes of the tmpfs. The tool
// must refuse with status 2 and leave the drive empty, so the space check comes before any file is
// written.
TEST_F(MountedDriveTest, ATooSmallDriveIsRefusedBeforeWriting) {
    if (!TryMount("mount -t tmpfs -o size=64k tmpfs " + Quote(Mount)))
        GTEST_SKIP() << "no tmpfs can be mounted here";
    Albums.AddAlbum("Large", 2, {"large.jpg"});
    // Writes the photo's large bytes under base/Images.
    Scratch.Write("base/Images/large.jpg", PatternBytes(200000, 3));
    const TCommandResult run = Run("--folder " + Quote(Mount));
    EXPECT_EQ(run.Status, 2) << run.Output;
    EXPECT_NE(run.Output.find("Not enough free space in " + Mount + ": the albums need"),
              std::string::npos)
        << run.Output;
    EXPECT_TRUE(fs::is_empty(Mount));
}

// A 40 MB file formatted as FAT32 and loop-mounted. The test is skipped when it cannot be made or
// mounted. The export written to it must match the image tree, so names and bytes survive FAT32.
TEST_F(MountedDriveTest, AFat32StickTakesTheTree) {
    const std::string image = Scratch.Path() + "/fat.img";
    if (RunCommand("truncate -s 40M " + Quote(image) + " && mkfs.vfat -F 32 " + Quote(image))
                .Status != 0 ||
        !TryMount("mount -o loop " + Quote(image) + " " + Quote(Mount)))
        GTEST_SKIP() << "no FAT32 image can be made and mounted here";
    const TCommandResult run = Run("--folder " + Quote(Mount));
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_EQ(ExportedTree(Mount + "/Summer 2004"), DiscTree());
}

} // namespace
