// Album files on disk: discovery, loading under the real file name, safe saving.
#include "album_records.h"

#include "child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class AlbumFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process ID and the test name keep parallel runs and separate tests out of each
        // other's folders.
        folder = fs::temp_directory_path() / ("fotolark-albums-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes leftovers from an earlier run that stopped before TearDown.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }
    void WriteFile(const std::string& name, const std::string& bytes) const {
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before the next line runs.
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::string& name) const {
        std::ostringstream bytes;
        bytes << std::ifstream(PathOf(name), std::ios::binary).rdbuf();
        return bytes.str();
    }
    // Sorted so that comparisons do not depend on directory order. Tests use it to prove that no
    // temporary file or extra copy was left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Saves through the real SaveToFile. storedFile is the name recorded inside the file, and by
    // default it differs from the name on disk.
    void WriteAlbum(const std::string& name, const std::string& title, int32_t position,
                    const std::string& storedFile = "stored.alb") {
        TAlbum album;
        album.Title = title;
        album.Position = position;
        album.AlbumFile = storedFile;
        ASSERT_TRUE(album.SaveToFile(PathOf(name)));
    }

    fs::path folder;
};

std::vector<std::string> Titles(const TAlbumList& albums) {
    std::vector<std::string> titles;
    for (const auto& album : albums) titles.push_back(album->Title);
    return titles;
}

} // namespace

TEST_F(AlbumFiles, FindsOnlyRegularAlbumFilesSortedByPosition) {
    WriteAlbum("b.alb", "Second", 1);
    WriteAlbum("a.alb", "Third", 2);
    // Positions 0, 1, 2 sit on names c, b, a, so the expected order follows Position and not the
    // name. "c.ALB" shows the extension is matched regardless of letter case.
    WriteAlbum("c.ALB", "First", 0);
    // Skipped for its extension even though it holds a valid album.
    WriteAlbum("notes.txt", "Not an album", -1);
    // A folder with an album extension is not a regular file and is skipped.
    fs::create_directory(folder / "dir.alb");

    const TAlbumList albums = FindAlbums(folder.string() + "/");
    EXPECT_EQ(Titles(albums), (std::vector<std::string>{"First", "Second", "Third"}));
    // The folder path works with or without a trailing slash.
    EXPECT_EQ(FindAlbums(folder.string()).size(), 3u) << "folder without trailing slash";
}

TEST_F(AlbumFiles, EqualPositionsAreBothListed) {
    WriteAlbum("a.alb", "A", 1);
    WriteAlbum("b.alb", "B", 1);
    const TAlbumList albums = FindAlbums(folder.string());
    ASSERT_EQ(albums.size(), 2u);
    // Both albums are kept. Their order is not checked.
    EXPECT_NE(albums[0]->Title, albums[1]->Title);
}

TEST_F(AlbumFiles, EmptyOrMissingFolderGivesNothing) {
    EXPECT_TRUE(FindAlbums(folder.string()).empty());
    // A missing folder gives an empty list, not an error.
    EXPECT_TRUE(FindAlbums((folder / "missing").string()).empty());
}

TEST_F(AlbumFiles, AlbumIsListedUnderItsActualFileName) {
    // The name stored inside the file is "20250505050505.alb", but the listing uses the actual
    // name on disk.
    WriteAlbum("20260101000000.alb", "Renamed", 0, "20250505050505.alb");
    const TAlbumList albums = FindAlbums(folder.string());
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_EQ(albums[0]->AlbumFile, "20260101000000.alb");
}

TEST_F(AlbumFiles, DamagedAlbumStaysListedWithWhatCouldBeRead) {
    // The byte count is passed because the embedded zero bytes would end a plain C string early.
    std::ofstream(PathOf("broken.alb"), std::ios::binary) << std::string("\x04\0\0\0Tr", 6);
    // A zero-length file.
    std::ofstream(PathOf("empty.alb"), std::ios::binary);
    const TAlbumList albums = FindAlbums(folder.string());
    ASSERT_EQ(albums.size(), 2u);
    for (const auto& album : albums) {
        EXPECT_TRUE(album->AlbumFile == "broken.alb" || album->AlbumFile == "empty.alb");
        EXPECT_EQ(album->Project.PhotoCount(), 0);
    }
}

TEST_F(AlbumFiles, LoadingAMissingFileLeavesTheAlbumEmpty) {
    // A missing file gives an empty album that still carries the bare file name, without the
    // folder.
    auto album = TAlbum::CreateFromFile(PathOf("gone.alb"));
    EXPECT_EQ(album->Title, "");
    EXPECT_EQ(album->AlbumFile, "gone.alb");
}

TEST_F(AlbumFiles, FailedSaveKeepsThePreviousFileAndTellsWhy) {
    WriteAlbum("keep.alb", "Original", 0);
    TAlbum changed;
    // 64 KiB of title is far beyond the 4096-byte file-size limit set for the child.
    changed.Title = std::string(64 * 1024, 'C');  // more than the full disk takes
    std::string reason;
    // The limit is applied only in a child process, so this process can still write. The save must
    // fail and report the text for EFBIG.
    EXPECT_TRUE(RunInLimitedChild(RLIMIT_FSIZE, 4096, [&] {
        return !changed.SaveToFile(PathOf("keep.alb"), &reason) && reason == std::strerror(EFBIG);
    }));
    EXPECT_EQ(TAlbum::CreateFromFile(PathOf("keep.alb"))->Title, "Original");
    // No temporary file is left after the failed save.
    EXPECT_EQ(Names(), std::vector<std::string>{"keep.alb"});

    // A missing directory reports the text for ENOENT.
    EXPECT_FALSE(changed.SaveToFile(PathOf("no/such/folder.alb"), &reason));
    EXPECT_EQ(reason, std::strerror(ENOENT));
}

// A link planted where the save once put its temporary file is never written through, and a
// private album stays private.
TEST_F(AlbumFiles, SaveCannotBeRedirectedAndKeepsThePermissions) {
    WriteAlbum("x.alb", "Old", 0);
    // The old file is private (0600). The check below requires the new file to keep that mode.
    ASSERT_EQ(chmod(PathOf("x.alb").c_str(), 0600), 0);
    WriteFile("victim", "precious");
    // A link sits at the name "x.alb.tmp" and points at another file.
    fs::create_symlink(PathOf("victim"), PathOf("x.alb.tmp"));
    WriteAlbum("x.alb", "New", 0);
    // The file the link points at is untouched.
    EXPECT_EQ(ReadFile("victim"), "precious");
    EXPECT_EQ(TAlbum::CreateFromFile(PathOf("x.alb"))->Title, "New");
    // Only owner read and write, as before the save.
    EXPECT_EQ(fs::status(PathOf("x.alb")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AlbumFiles, SaveReplacesTheFileAndLeavesNoTemporary) {
    WriteAlbum("x.alb", "Old", 0);
    // Two saves in a row leave only x.alb.
    WriteAlbum("x.alb", "New", 0);
    EXPECT_EQ(TAlbum::CreateFromFile(PathOf("x.alb"))->Title, "New");
    EXPECT_EQ(Names(), std::vector<std::string>{"x.alb"});
}

// An album whose reading stopped early: cut in its second photo, or followed by bytes that
// belong to no album.
class DamagedAlbumFile : public AlbumFiles, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        AlbumFiles::SetUp();
        TAlbum album;
        album.Title = "Trip";
        album.AlbumFile = "trip.alb";
        album.AddPhoto(NewPhoto("a.jpg"));
        album.AddPhoto(NewPhoto("b.jpg"));
        const std::string whole = album.ToBytes();
        // true cuts the last 5 bytes, which land inside the second photo's notes. false appends
        // the 4 bytes "rest".
        Original = GetParam() ? whole.substr(0, whole.size() - 5) : whole + "rest";
        WriteFile("trip.alb", Original);
    }
    // The note is 28 characters, saved with CRLF as 30 bytes, so cutting 5 bytes stays inside it.
    static TPhoto* NewPhoto(const std::string& file) {
        auto* photo = new TPhoto;
        photo->FileName = file;
        photo->SetNotes({"a note long enough to be cut"});
        return photo;
    }

    std::string Original;
};

TEST_P(DamagedAlbumFile, IsNotRewrittenWhileUnchanged) {
    auto album = TAlbum::CreateFromFile(PathOf("trip.alb"));
    EXPECT_TRUE(album->ReadDamaged());
    // Cut: 1 photo read and 1 lost. With trailing bytes: both photos read, but the lost count is
    // -1 because those bytes may have held more.
    EXPECT_EQ(album->Project.PhotoCount(), GetParam() ? 1 : 2);
    EXPECT_EQ(album->LostPhotos(), GetParam() ? 1 : -1) << "the bytes after the photos may have held more";
    // The save reports success, but the unchanged damaged album leaves the file byte-identical and
    // makes no copy.
    EXPECT_TRUE(album->SaveToFile(PathOf("trip.alb")));
    EXPECT_EQ(ReadFile("trip.alb"), Original);
    EXPECT_EQ(Names(), std::vector<std::string>{"trip.alb"});
}

// A new place among the albums is a change: a file left at its old position would put the
// albums back in their old order at the next start.
TEST_P(DamagedAlbumFile, AMoveIsAChangeAndRewritesIt) {
    auto album = TAlbum::CreateFromFile(PathOf("trip.alb"));
    album->Position = 2;
    ASSERT_TRUE(album->SaveToFile(PathOf("trip.alb")));
    // Before a damaged file is rewritten, its original bytes are kept under ".damaged".
    EXPECT_EQ(ReadFile("trip.alb.damaged"), Original);
    const auto read = TAlbum::CreateFromFile(PathOf("trip.alb"));
    EXPECT_EQ(read->Position, 2);
    EXPECT_FALSE(read->ReadDamaged());
    // The in-memory album no longer counts lost photos once it has been saved whole.
    EXPECT_EQ(album->LostPhotos(), 0) << "the file is sound now";
}

TEST_P(DamagedAlbumFile, ItsFirstRewriteKeepsTheOriginalBesideIt) {
    auto album = TAlbum::CreateFromFile(PathOf("trip.alb"));
    album->Title = "Trip, renamed";
    ASSERT_TRUE(album->SaveToFile(PathOf("trip.alb")));
    EXPECT_EQ(ReadFile("trip.alb.damaged"), Original);
    EXPECT_EQ(TAlbum::CreateFromFile(PathOf("trip.alb"))->Title, "Trip, renamed");
    EXPECT_FALSE(album->ReadDamaged());

    // The file is sound after the first save, so the next save makes no further copy.
    album->Title = "Trip, again";  // the file is sound now: no second copy
    ASSERT_TRUE(album->SaveToFile(PathOf("trip.alb")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"trip.alb", "trip.alb.damaged"}));
}

TEST_P(DamagedAlbumFile, AnEarlierCopyIsNeverOverwritten) {
    WriteFile("trip.alb.damaged", "an earlier damage");
    auto album = TAlbum::CreateFromFile(PathOf("trip.alb"));
    album->Title = "Changed";
    ASSERT_TRUE(album->SaveToFile(PathOf("trip.alb")));
    EXPECT_EQ(ReadFile("trip.alb.damaged"), "an earlier damage");
    // The existing copy is kept, and the original goes to the next free name, ".2".
    EXPECT_EQ(ReadFile("trip.alb.damaged.2"), Original);
}

// Runs every damaged-file test once with false (trailing bytes) and once with true (cut).
INSTANTIATE_TEST_SUITE_P(CutOrWithTrailingBytes, DamagedAlbumFile, ::testing::Bool());

TEST_F(AlbumFiles, ASoundAlbumIsNotDamagedAndLeavesNoCopy) {
    WriteAlbum("sound.alb", "Sound", 0);
    auto album = TAlbum::CreateFromFile(PathOf("sound.alb"));
    EXPECT_FALSE(album->ReadDamaged());
    EXPECT_EQ(album->LostPhotos(), 0);
    ASSERT_TRUE(album->SaveToFile(PathOf("sound.alb")));
    EXPECT_EQ(Names(), std::vector<std::string>{"sound.alb"});
}

// A huge album file is read no further than the limit: in a child with far less memory than
// the file's size, it loads with what its first bytes hold and counts as damaged.
TEST_F(AlbumFiles, AnAlbumFileBeyondTheLimitIsDamagedAndNotReadWhole) {
    WriteAlbum("huge.alb", "Huge", 0);
    // 1 GiB.
    constexpr uintmax_t kHugeSize = uintmax_t(1) << 30;
    fs::resize_file(PathOf("huge.alb"), kHugeSize);  // sparse: takes no room on the disk
    // Current use plus three times the limit. A read of the whole file would need more memory than
    // this, so a successful load proves the read stops at the limit.
    const rlim_t memory = AddressSpaceInUse() + 3 * TAlbum::kMaxAlbumFileSize;
    // Makes sure the memory cap is really below the file size.
    ASSERT_LT(memory, kHugeSize);
    EXPECT_TRUE(RunInLimitedChild(RLIMIT_AS, memory, [&] {
        auto album = TAlbum::CreateFromFile(PathOf("huge.alb"));
        // The title comes from the first bytes. The album is damaged, and saving it unchanged
        // leaves the file as it was.
        return album->Title == "Huge" && album->ReadDamaged() && album->SaveToFile(PathOf("huge.alb"));
    }));
    EXPECT_EQ(fs::file_size(PathOf("huge.alb")), kHugeSize) << "saved unchanged: not rewritten";
}

// The limit itself: an album of exactly kMaxAlbumFileSize bytes is read whole, one byte more
// is cut at the limit (here in its reserved text, before its photo).
TEST_F(AlbumFiles, TheLimitIsTheLargestAlbumFileReadWhole) {
    TAlbum album;
    album.Title = "Big";
    album.AddPhoto(new TPhoto);
    // The size with empty reserved text, its length field included. Each reserved character then
    // adds one byte, so the file size is frame + n.
    const int64_t frame = static_cast<int64_t>(album.ToBytes().size());
    for (const int64_t extra : {0, 1}) {
        SCOPED_TRACE(extra);
        // extra 0 gives exactly kMaxAlbumFileSize bytes. extra 1 gives one byte more, which is cut
        // inside the reserved text before the photo, so no photo is read.
        album.ReservedText.assign(static_cast<size_t>(TAlbum::kMaxAlbumFileSize - frame + extra), 'r');
        WriteFile("big.alb", album.ToBytes());
        ASSERT_EQ(static_cast<int64_t>(fs::file_size(PathOf("big.alb"))), TAlbum::kMaxAlbumFileSize + extra);
        TAlbum read;
        read.LoadFromFile(PathOf("big.alb"));
        EXPECT_EQ(read.Title, "Big");
        EXPECT_EQ(read.ReadDamaged(), extra != 0);
        EXPECT_EQ(read.Project.PhotoCount(), extra == 0 ? 1 : 0);
    }
}
