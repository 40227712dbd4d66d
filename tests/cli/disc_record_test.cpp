// The record of discs written: its file, what a job and a check add to it, and
// fotolark-disc --not-on-disc.
#include "album_folder.h"
#include "disc_options.h"
#include "disc_record.h"
#include "disc_tool_fixture.h"
#include "photos_on_disc.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Sixty-four characters, the length of the hex SHA-256 digest that FileSha256 yields; the parser
// takes these as hashes, while "ABC" below is refused as one.
const std::string kHashA(64, 'a');
const std::string kHashB(64, 'b');

TEST(DiscRecordFileTest, ABlockReadsBackAsWrittenWhateverItsNamesHold) {
    // The volume id holds a tab and a backslash, and the second name holds a newline and a
    // carriage return, all of which would split a tab-separated line format unless escaped, so
    // reading them back unchanged proves the escaping works both ways.
    const TRecordedDisc disc{
        "Summer\t2004 \\ 1",
        "2026-12-12 10:00:00",
        "DVD+R",
        {{"a.jpg", {kHashA, 5000, 1700000000123456789}}, {"odd\nname\r.jpg", {kHashB, 7, 0}}}};
    // DiscRecordBlock gives only one disc's block, so the header line that a real file begins with
    // is put in front here.
    const TDiscRecord record = ParseDiscRecord("Fotolark disc record 1\n" + DiscRecordBlock(disc));
    EXPECT_EQ(record.DamagedLines, 0);
    ASSERT_EQ(record.Discs.size(), 1u);
    const TRecordedDisc& read = record.Discs[0];
    EXPECT_EQ(read.VolumeId, disc.VolumeId);
    EXPECT_EQ(read.Date, disc.Date);
    EXPECT_EQ(read.Medium, disc.Medium);
    ASSERT_EQ(read.Photos.size(), 2u);
    EXPECT_EQ(read.Photos[1].FileName, "odd\nname\r.jpg");
    EXPECT_EQ(read.Photos[0].Image, disc.Photos[0].Image);
    EXPECT_TRUE(RecordHolds(record, disc));
}

TEST(DiscRecordFileTest, LinesThatCannotBeReadAreCountedAndSkipped) {
    const std::string photo = "photo\t" + kHashA + "\t10\t20\ta.jpg";
    // Each case gives the text, the discs that survive, the photo count of the last of them, and
    // the lines counted as damaged.
    const struct {
        std::string Text;
        size_t Discs, Photos; // photos of the last disc
        int Damaged;
    } cases[] = {
        {"", 0, 0, 0},
        {"Fotolark disc record 1\r\ndisc\tV\tD\tCD-R\r\n" + photo + "\r\nend\r\n", 1, 1, 0},
        {photo + "\n", 0, 0, 1}, // a photo before any disc
        {"disc\tV\tD\tCD-R\n" + photo + "\nphoto\t" + kHashA + "\n", 1, 1,
         1}, // cut short: the disc keeps the rest
        {"disc\tV\tD\tCD-R\nphoto\tABC\t1\t2\tb.jpg\n" + photo + "\nend\n", 1, 1, 1}, // not a hash
        {"disc\tV\tD\tCD-R\nphoto\t" + kHashA + "\t-1\t2\tb.jpg\nphoto\t" + kHashA + "\t1\t2\t\n",
         1, 0, 2},
        {"disc\tV\\x\tD\tCD-R\n" + photo + "\n", 0, 0, 2}, // an unknown escape spoils the disc line
        {"disc\tV\tD\nend\nnonsense\n", 0, 0, 3},
    };
    // The photo count is checked only when some disc survived. For example, in the "-1" case both
    // photo lines are refused (a negative size, then an empty name), so the disc stays with 0
    // photos and 2 damaged lines. In the last case the three-field disc line, the "end" without a
    // disc and "nonsense" make 3.
    for (const auto& c : cases) {
        const TDiscRecord record = ParseDiscRecord(c.Text);
        EXPECT_EQ(record.Discs.size(), c.Discs) << c.Text;
        EXPECT_EQ(record.DamagedLines, c.Damaged) << c.Text;
        if (!record.Discs.empty()) {
            EXPECT_EQ(record.Discs.back().Photos.size(), c.Photos) << c.Text;
        }
    }
}

TEST(DiscRecordFileTest, AppendingStartsTheFileAndNeverJoinsALineCutShort) {
    TScratchDir scratch;
    const std::string path = scratch.Path() + "/Discs.txt";
    std::string error;
    TDiscRecord record;
    // A file that does not exist reads as an empty record, so the first append below must also
    // write the header line.
    ASSERT_TRUE(ReadDiscRecord(path, record, error)) << "a missing record is an empty one";
    EXPECT_TRUE(record.Discs.empty());
    ASSERT_TRUE(AppendToDiscRecord(path, {"One", "d", "CD-R", {{"a.jpg", {kHashA, 1, 2}}}}, error))
        << error;
    EXPECT_TRUE(ReadBytes(path).starts_with("Fotolark disc record 1\ndisc\tOne\t"));
    // This leaves a photo line with no newline; the next append has to start on a fresh line, or
    // "disc\tTwo" would be glued onto it. The fragment then counts as exactly one damaged line,
    // and disc "Two" stays whole.
    std::ofstream(path, std::ios::app) << "photo\t" << kHashB; // a write that was cut off
    ASSERT_TRUE(AppendToDiscRecord(path, {"Two", "d", "CD-R", {{"b.jpg", {kHashB, 1, 2}}}}, error))
        << error;
    ASSERT_TRUE(ReadDiscRecord(path, record, error)) << error;
    ASSERT_EQ(record.Discs.size(), 2u);
    EXPECT_EQ(record.Discs[1].VolumeId, "Two");
    EXPECT_EQ(record.Discs[1].Photos.size(), 1u);
    EXPECT_EQ(record.DamagedLines, 1);

    // When the folder is missing the file cannot be created, so the append fails and the message
    // names the path.
    EXPECT_FALSE(AppendToDiscRecord(scratch.Path() + "/missing/Discs.txt", {}, error));
    EXPECT_NE(
        error.find("Can't write the record of discs " + scratch.Path() + "/missing/Discs.txt"),
        std::string::npos)
        << error;
}

// An image unchanged since its hash was taken is known by its size and time, without reading.
TEST(DiscRecordFileTest, AnUnchangedImageIsNotReadAgain) {
    TScratchDir scratch;
    const std::string path = scratch.Write("a.jpg", "the photo");
    std::string hash;
    ASSERT_TRUE(FileSha256(path, hash));
    EXPECT_EQ(hash, "9acb1e6b0d0e9fe873511014ee51e316849382afa977bfc88b5cde256d89a349")
        << "as sha256sum says";
    // With an empty record nothing is known, so StateOf must read the file and hash it.
    const TImageStates fresh{TDiscRecord{}};
    TImageState state;
    ASSERT_TRUE(fresh.StateOf("a.jpg", path, state));
    EXPECT_EQ(state.Hash, hash);
    EXPECT_EQ(state.ModifiedNs, 0) << "a file this new may change again within the clock's step";

    // Moves the file's time far into the past: 1600000000 s and 5 ns, which StateOf reports as
    // 1600000000 × 10^9 + 5 = 1600000000000000005 ns.
    const timespec times[2] = {{1600000000, 5}, {1600000000, 5}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    ASSERT_TRUE(fresh.StateOf("a.jpg", path, state));
    EXPECT_EQ(state.ModifiedNs, 1600000000000000005);
    // The record lists a.jpg with the file's size and time but with kHashA, which is not its real
    // hash. Getting kHashA back shows that the file was matched by size and time and was not read.
    const TImageStates recorded{
        TDiscRecord{{{"V", "d", "CD-R", {{"a.jpg", {kHashA, state.Size, state.ModifiedNs}}}}}, 0}};
    TImageState known;
    ASSERT_TRUE(recorded.StateOf("a.jpg", path, known));
    EXPECT_EQ(known.Hash, kHashA) << "taken from the record";
    EXPECT_TRUE(recorded.OnSomeDisc("a.jpg", known));
    EXPECT_FALSE(recorded.OnSomeDisc("b.jpg", known));
}

// --not-on-disc accepts only --base; any job option such as --iso is rejected with the message
// below.
TEST(DiscRecordOptionsTest, NotOnDiscTakesOnlyTheBaseFolder) {
    TDiscOptions options;
    std::string error;
    ASSERT_TRUE(ParseDiscOptions({"--not-on-disc", "--base", "/photos"}, options, error)) << error;
    EXPECT_TRUE(options.NotOnDisc);
    EXPECT_EQ(options.BaseDir, "/photos");
    EXPECT_FALSE(ParseDiscOptions({"--not-on-disc", "--iso", "a.iso"}, options, error));
    EXPECT_EQ(error, "--not-on-disc takes only --base DIR");
}

class DiscRecordTest : public TDiscToolFixture {
protected:
    std::string Base = Scratch.Path() + "/base";
    std::string RecordPath = Albums.Folders.AlbumDir + "Discs.txt";

    // Every run of the tool gets its own TMPDIR and the fixture's base folder, so the record lands
    // in AlbumDir's Discs.txt.
    TCommandResult Tool(const std::string& arguments) {
        return RunCommand("TMPDIR=" + Quote(Temp) + " " + Quote(FOTOLARK_DISC) + " " + arguments +
                          " --base " + Quote(Base));
    }
    TCommandResult WriteIso(const std::string& more = "") {
        return Tool("--iso " + Quote(Iso) + " --viewer " + Quote(Viewer) + more);
    }
    // Standard error is discarded, so Output holds only the "album<TAB>file" lines of photos on no
    // recorded disc; status 1 means that some were listed.
    TCommandResult NotOnDisc() {
        return RunCommand(Quote(FOTOLARK_DISC) + " --not-on-disc --base " + Quote(Base) +
                          " 2>/dev/null");
    }
    TDiscRecord Record() {
        TDiscRecord record;
        std::string error;
        EXPECT_TRUE(ReadDiscRecord(RecordPath, record, error)) << error;
        return record;
    }
};

// Before any disc, every photo of every album is listed, in album order.
TEST_F(DiscRecordTest, AfterWritingNothingIsMissingUntilAPhotoChangesOrComes) {
    TCommandResult run = NotOnDisc();
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Output,
              "Holidays\t2004061200001.jpg\nHolidays\t2004061200002.jpg\nHolidays\tb.jpg\n"
              "Garden\tc.jpg\nGarden\tb.jpg\n");

    run = WriteIso(" --title 'Summer 2004'");
    ASSERT_EQ(run.Status, 0) << run.Output;
    const TDiscRecord record = Record();
    ASSERT_EQ(record.Discs.size(), 1u);
    EXPECT_EQ(record.Discs[0].VolumeId, "Summer 2004");
    EXPECT_EQ(record.Discs[0].Medium, "ISO image file");
    // b.jpg appears in both albums but is recorded once, so 5 album entries become 4 photos, with
    // c.jpg last.
    ASSERT_EQ(record.Discs[0].Photos.size(), 4u) << "b.jpg, in both albums, once";
    std::string hash;
    ASSERT_TRUE(FileSha256(Albums.Folders.ImageDir + "c.jpg", hash));
    EXPECT_EQ(record.Discs[0].Photos[3].FileName, "c.jpg");
    EXPECT_EQ(record.Discs[0].Photos[3].Image.Hash, hash);
    run = NotOnDisc();
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Output, "");

    // An edit that keeps the size, and a new photo in a new album.
    std::string edited = TAlbumFolder::ImageBytes("c.jpg");
    // Flipping one bit keeps the size, so only the new hash shows that c.jpg changed.
    edited[100] ^= 1;
    std::ofstream(Albums.Folders.ImageDir + "c.jpg", std::ios::binary) << edited;
    Albums.AddAlbum("Spring", 2, {"d.jpg"});
    run = NotOnDisc();
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Output, "Garden\tc.jpg\nSpring\td.jpg\n");

    // A test write or a failed job records nothing; a photo left off the disc is not recorded.
    fs::remove(Albums.Folders.ImageDir + "d.jpg");
    run = WriteIso(" --album Spring");
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_EQ(Record().Discs.size(), 2u);
    EXPECT_TRUE(Record().Discs[1].Photos.empty());
    // Standard error is kept here, so that the warning about the missing image can be found beside
    // the list.
    run = RunCommand(Quote(FOTOLARK_DISC) + " --not-on-disc --base " + Quote(Base));
    EXPECT_NE(run.Output.find("Spring\td.jpg\n"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("warning: the image of d.jpg in \"Spring\" is missing"),
              std::string::npos)
        << run.Output;
}

TEST_F(DiscRecordTest, ACheckFindingADiscEqualRecordsItOnce) {
    ASSERT_EQ(WriteIso(" --no-verify").Status, 0);
    // With the record gone, the photos on the image count as on no disc again.
    fs::remove(RecordPath); // as if written by another program, or the record lost
    EXPECT_EQ(NotOnDisc().Status, 1);

    // A comparison that finds the disc equal adds it to the record under the image's volume id,
    // "Fotolark", with its 4 photos.
    TCommandResult run = Tool("--compare " + Quote(Iso));
    ASSERT_EQ(run.Status, 0) << run.Output;
    ASSERT_EQ(Record().Discs.size(), 1u);
    EXPECT_EQ(Record().Discs[0].VolumeId, "Fotolark");
    EXPECT_EQ(Record().Discs[0].Photos.size(), 4u);
    EXPECT_EQ(NotOnDisc().Status, 0);
    ASSERT_EQ(Tool("--compare " + Quote(Iso)).Status, 0);
    EXPECT_EQ(Record().Discs.size(), 1u) << "the same disc again adds nothing";

    // A disc that differs is not recorded.
    fs::remove(RecordPath);
    // Once c.jpg differs the comparison fails, and no record file is created.
    std::ofstream(Albums.Folders.ImageDir + "c.jpg", std::ios::binary) << "changed";
    EXPECT_EQ(Tool("--compare " + Quote(Iso)).Status, 1);
    EXPECT_FALSE(fs::exists(RecordPath));
}

} // namespace
