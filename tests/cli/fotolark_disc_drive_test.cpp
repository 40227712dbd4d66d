// fotolark-disc --drive against the virtual recorder: the recorded discs read back with the
// public ISO readers as the same files as the image-file output.
#include "disc_drive_fixture.h"
#include "disc_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

TEST(DriveOptionsTest, DriveNamesAndUsageErrors) {
    // DriveLetterOf takes a single letter, with or without a colon and in either case, or a
    // /dev/srN node counted from D: sr0 gives D, sr1 gives E, and sr22 gives D+22 = Z. sr23 would
    // pass Z, so it gives 0. A node with no number, a non-sr device, two letters, a digit and the
    // empty string also give 0.
    const struct {
        const char* Name;
        char Letter;
    } drives[] = {{"E", 'E'}, {"e:", 'E'}, {"/dev/sr0", 'D'}, {"/dev/sr1", 'E'}, {"/dev/sr22", 'Z'},
                  {"/dev/sr23", 0}, {"/dev/sr", 0}, {"/dev/sda", 0}, {"EF", 0}, {"1", 0}, {"", 0}};
    for (const auto& drive : drives) EXPECT_EQ(DriveLetterOf(drive.Name), drive.Letter) << drive.Name;

    // Each of these must make ParseDiscOptions fail with exactly this text. --drive together with
    // --iso is refused as a combination, and so is --test-write without a drive, even though each
    // option is valid on its own.
    const struct {
        std::vector<std::string> Args;
        const char* Error;
    } cases[] = {
        {{"--drive"}, "option '--drive' needs a value"},
        {{"--drive", "/dev/sda"}, "'/dev/sda' is no drive: give a letter such as E or a node such as /dev/sr1"},
        {{"--drive", "E", "--iso", "a.iso"}, "give either --iso FILE or --drive LETTER, not both"},
        {{"--iso", "a.iso", "--test-write"}, "--test-write needs --drive LETTER"},
    };
    for (const auto& c : cases) {
        TDiscOptions options;
        std::string error;
        EXPECT_FALSE(ParseDiscOptions(c.Args, options, error));
        EXPECT_EQ(error, c.Error);
    }
    // A device node is turned into its letter while parsing, so the options carry only
    // DriveLetter. The same options object is reused for --list-drives, which parses on its own
    // without --iso or --drive.
    TDiscOptions options;
    std::string error;
    ASSERT_TRUE(ParseDiscOptions({"--drive", "/dev/sr1", "--test-write"}, options, error)) << error;
    EXPECT_EQ(options.DriveLetter, 'E');
    EXPECT_TRUE(options.TestWrite);
    ASSERT_TRUE(ParseDiscOptions({"--list-drives"}, options, error)) << error;
    EXPECT_TRUE(options.ListDrives);
}

// The virtual recorder is picked up through LD_LIBRARY_PATH and set up by VREC_DRIVES, with drives
// split by ';' and settings by ','. D keeps every default. E turns off dvd, testwrite and buf, so
// its second line shrinks to CD-R and CD-RW with nothing after them.
TEST_F(FotolarkDiscDriveTest, ListsTheDrivesWithWhatTheyWrite) {
    const TCommandResult run = RunCommand("LD_LIBRARY_PATH=" + Quote(VIRTUAL_RECORDER_DIR) +
                                          " VREC_DRIVES='letter=D;letter=E,dvd=0,testwrite=0,buf=0' " +
                                          Quote(FOTOLARK_DISC) + " --list-drives");
    ASSERT_EQ(run.Status, 0) << run.Output;
    // A listing starts with the address 0:N:0, where N is the drive's place in VREC_DRIVES. Then
    // come the letter and the drive's identification strings with no separator, then an indented
    // line of what it writes.
    EXPECT_NE(run.Output.find("0:0:0,D: FOTOLARKVIRTUAL RECORDER1.00\n"
                              "    writes CD-R, CD-RW, DVD-R/RW; test writes; buffer underrun protection\n"),
              std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find("0:1:0,E: FOTOLARKVIRTUAL RECORDER1.00\n    writes CD-R, CD-RW\n"), std::string::npos)
        << run.Output;
}

// DVD+R and Blu-ray writers are known by the write features of GET CONFIGURATION.
TEST_F(FotolarkDiscDriveTest, ListsTheNewerMediaFromTheWriteFeatures) {
    // plusr on D adds DVD+R and DVD+R DL. On E, bd together with dvd=0 puts BD-R and BD-RE where
    // DVD-R/RW would be. F asks for both, but getconfig=0 hides them.
    const TCommandResult run = RunCommand("LD_LIBRARY_PATH=" + Quote(VIRTUAL_RECORDER_DIR) +
                                          " VREC_DRIVES='letter=D,plusr=1;letter=E,bd=1,dvd=0;letter=F,plusr=1,bd=1,getconfig=0' " +
                                          Quote(FOTOLARK_DISC) + " --list-drives");
    ASSERT_EQ(run.Status, 0) << run.Output;
    for (const char* listed :
         {"0:0:0,D: FOTOLARKVIRTUAL RECORDER1.00\n    writes CD-R, CD-RW, DVD-R/RW, DVD+R, DVD+R DL; test writes; "
          "buffer underrun protection\n",
          "0:1:0,E: FOTOLARKVIRTUAL RECORDER1.00\n    writes CD-R, CD-RW, BD-R, BD-RE; test writes; buffer underrun "
          "protection\n",
          // Without GET CONFIGURATION only the capabilities page speaks.
          "0:2:0,F: FOTOLARKVIRTUAL RECORDER1.00\n    writes CD-R, CD-RW, DVD-R/RW; test writes; buffer underrun "
          "protection\n"})
        EXPECT_NE(run.Output.find(listed), std::string::npos) << listed << "\n" << run.Output;
}

// An image file is made first with the same album arguments, so the recorded disc can be compared
// with it file by file. Each is extracted into its own folder.
TEST_F(FotolarkDiscDriveTest, BlankCdrHoldsTheFilesOfTheImageFile) {
    ASSERT_EQ(RunCommand("TMPDIR=" + Quote(Temp) + " " + Quote(FOTOLARK_DISC) + " --iso " + Quote(Iso) + AlbumArguments()).Status, 0);
    const TCommandResult run = Run("medium=cdr", "--drive D" + AlbumArguments());
    ASSERT_EQ(run.Status, 0) << run.Output;
    ExpectSameFiles(Extract(Iso, "from-iso"), Extract(Disc, "from-disc"));
    // Exactly one request of each kind is expected, so a repeated close or eject fails the test as
    // surely as a missing one.
    EXPECT_EQ(Requests("5B 01 02"), 1) << "the session is closed";
    EXPECT_EQ(Requests("1B 00 00 00 02"), 1) << "the disc is ejected at the end";
    EXPECT_TRUE(fs::is_empty(Temp));
    const TCommandResult info = RunCommand("isoinfo -d -i " + Quote(Disc));
    EXPECT_NE(info.Output.find("Volume id: Summer 2004"), std::string::npos) << info.Output;
    // The record of discs: the image file, then the disc.
    EXPECT_NE(ReadBytes(Albums.Folders.AlbumDir + "Discs.txt").find("\nend\ndisc\tSummer 2004\t"), std::string::npos);
    // The disc's entry ends its header line with the medium, CD-R here, and photo lines follow it.
    EXPECT_NE(ReadBytes(Albums.Folders.AlbumDir + "Discs.txt").find("\tCD-R\nphoto\t"), std::string::npos);
}

TEST_F(FotolarkDiscDriveTest, DvdrHoldsTheFilesOfTheImageFile) {
    ASSERT_EQ(RunCommand("TMPDIR=" + Quote(Temp) + " " + Quote(FOTOLARK_DISC) + " --iso " + Quote(Iso) + AlbumArguments()).Status, 0);
    // Here the drive is named by its node: /dev/sr0 parses to D. With a blank DVD-R the recorder
    // must receive exactly one 53 request.
    const TCommandResult run = Run("medium=dvdr", "--drive /dev/sr0" + AlbumArguments());
    ASSERT_EQ(run.Status, 0) << run.Output;
    ExpectSameFiles(Extract(Iso, "from-iso"), Extract(Disc, "from-disc"));
    EXPECT_EQ(Requests("53"), 1) << "a reserved track";
}

TEST_F(FotolarkDiscDriveTest, AppendableCdrGetsASecondSession) {
    ASSERT_EQ(RunCommand("TMPDIR=" + Quote(Temp) + " " + Quote(FOTOLARK_DISC) + " --iso " + Quote(Iso) + AlbumArguments()).Status, 0);
    const TCommandResult run = Run("medium=cdr-appendable", "--drive D" + AlbumArguments());
    ASSERT_EQ(run.Status, 0) << run.Output;
    // On an appendable CD-R the new session starts past the data already there, so its first write
    // address must be above 20000. The files are read back through SessionView at that address,
    // built in the scratch folder.
    const uint32_t session = FirstWriteAddress();
    ASSERT_GT(session, 20000u);
    ExpectSameFiles(Extract(Iso, "from-iso"), Extract(SessionView(Disc, session, Scratch.Path() + "/view.img"), "from-disc"));
}

TEST_F(FotolarkDiscDriveTest, TestWriteRecordsNothingAndSucceeds) {
    // No image file is made first, because nothing is compared. The run must send 2A requests,
    // send no 5B request, and leave no disc record.
    const TCommandResult run = Run("medium=cdr", "--drive D --test-write" + AlbumArguments());
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_GT(Requests("2A"), 0);
    EXPECT_EQ(Requests("5B"), 0);
    // npos means no byte other than zero was found in the disc file.
    EXPECT_EQ(ReadBytes(Disc).find_first_not_of('\0'), std::string::npos);
    EXPECT_FALSE(fs::exists(Albums.Folders.AlbumDir + "Discs.txt")) << "nothing was recorded";
}

// Damaged albums are named before the drive is even looked for (here it is not there).
TEST_F(FotolarkDiscDriveTest, ADamagedAlbumIsNamedBeforeTheDriveIsOpened) {
    // The damage set up here shows in the output as Garden with one photo left out. G is not a
    // configured drive, so the run ends with status 1.
    Albums.CutOffPhotos(1, 1);
    const TCommandResult run = Run("medium=cdr", "--drive G" + AlbumArguments());
    EXPECT_EQ(run.Status, 1);
    const size_t damaged = run.Output.find("fotolark-disc: Album \"Garden\" was read damaged: 1 photo left out.\n");
    // Comparing the two positions checks their order. If the damage line is missing, its npos is
    // never less than the other position.
    EXPECT_LT(damaged, run.Output.find("fotolark-disc: no CD/DVD drive at G:")) << run.Output;
}

TEST_F(FotolarkDiscDriveTest, ATestWriteTheRecorderCannotMakeIsRefused) {
    // Test writes are refused in two ways: a CD-R drive set to testwrite=0, and a DVD+RW medium.
    // The log and the disc are removed first, so each round counts only its own requests and
    // bytes.
    for (const char* drive : {"medium=cdr,testwrite=0", "medium=dvdplusrw"}) {
        SCOPED_TRACE(drive);
        fs::remove(LogPath);
        fs::remove(Disc);
        const TCommandResult run = Run(drive, "--drive D --test-write" + AlbumArguments());
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Output.find("fotolark-disc: This recorder cannot do a test write.\n"), std::string::npos)
            << run.Output;
        EXPECT_EQ(Requests("2A"), 0);
        EXPECT_EQ(ReadBytes(Disc).find_first_not_of('\0'), std::string::npos) << "nothing recorded";
        EXPECT_TRUE(fs::is_empty(Temp));
    }
}

TEST_F(FotolarkDiscDriveTest, ALayoutTooLargeForTheDiscIsRefused) {
    Albums.AddAlbum("Huge", 2, {"huge.jpg"});
    // A single photo of 700 MiB (734003200 bytes) is more than a CD-R holds. So the layout fails
    // before any write or eject.
    fs::resize_file(Albums.Folders.ImageDir + "huge.jpg", 700ll * 1024 * 1024);  // sparse: costs no space
    const TCommandResult run = Run("medium=cdr", "--drive D" + AlbumArguments());
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Output.find("fotolark-disc: Not enough free space on CD!"), std::string::npos) << run.Output;
    EXPECT_EQ(Requests("2A"), 0);
    EXPECT_EQ(Requests("1B 00 00 00 02"), 0) << "nothing started, nothing ejected";
    EXPECT_TRUE(fs::is_empty(Temp));
}

TEST_F(FotolarkDiscDriveTest, AMissingDriveIsReported) {
    const TCommandResult run = Run("medium=cdr", "--drive G" + AlbumArguments());
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Output.find("fotolark-disc: no CD/DVD drive at G:"), std::string::npos) << run.Output;
}

} // namespace

// --drive D --span on a stack of small blank CD-Rs: the size is the blank disc's, and each disc
// of the set is recorded after the one before was ejected.
TEST_F(FotolarkDiscDriveTest, ASetOfDiscsIsRecordedOneAfterAnother) {
    // Four albums of 15 numbered photos each make 60 photos. The total below expects 4 more, from
    // the fixture's own albums.
    for (int a = 0; a < 4; ++a)
        Albums.AddAlbum("Set " + std::to_string(a), 2 + a, TAlbumFolder::NumberedPhotos("s" + std::to_string(a) + "p", 15));
    // blocks=500 makes each blank small, so the set needs several discs. With stdin taken from
    // /dev/null, the prompt for the next disc gets no input, and the run must still end with
    // status 0.
    const TCommandResult run = Run("medium=cdr,blocks=500,discs=5", "--drive D --span" + AlbumArguments() + " < /dev/null");
    ASSERT_EQ(run.Status, 0) << run.Output;
    // Only discs after the first carry a number: Disc, Disc-2, Disc-3 and so on. Counting stops at
    // the first number that is missing, so Disc-2 and Disc-3 without Disc-4 give count 3.
    int count = 1;
    while (fs::exists(Disc + "-" + std::to_string(count + 1))) ++count;
    ASSERT_GE(count, 2) << run.Output;
    EXPECT_NE(run.Output.find("Disc 1 of " + std::to_string(count) + " (drive D:): "), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("place a blank disc for disc 2 of " + std::to_string(count) + " into drive D:"),
              std::string::npos)
        << run.Output;
    // The photo names from every disc go into a set, so a photo on two discs counts once. The
    // total then shows that every photo landed on some disc.
    std::set<std::string> photos;
    for (int n = 1; n <= count; ++n) {
        const std::string image = n == 1 ? Disc : Disc + "-" + std::to_string(n);
        SCOPED_TRACE(image);
        const std::string of = std::to_string(n) + " of " + std::to_string(count);
        // Both the volume id and index.html must carry "N of count", for example "2 of 3".
        EXPECT_NE(RunCommand("isoinfo -d -i " + Quote(image)).Output.find("Volume id: Summer 2004 " + of), std::string::npos);
        const std::string root = Extract(image, "disc" + std::to_string(n));
        EXPECT_NE(ReadBytes(root + "/index.html").find("Disc " + of), std::string::npos);
        for (const auto& file : fs::directory_iterator(root + "/Images")) photos.insert(file.path().filename().string());
    }
    EXPECT_EQ(photos.size(), 4u + 4 * 15) << "every photo on some disc of the set";
    EXPECT_EQ(Requests("1B 00 00 00 02"), count) << "each disc ejected";
}
