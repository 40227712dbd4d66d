// Handing albums over without a disc: the tree written into a folder or a zip file, the name
// and space checks, Abort, and the removable drives offered as targets.
#include "disc_content_fixture.h"
#include "export_targets.h"
#include "folder_writer.h"
#include "hang_guard.h"
#include "portable_names.h"
#include "zip_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <map>

namespace fs = std::filesystem;

namespace {

// Runs a job to its end (the end event, not the clock); its error text.
std::string RunToEnd(TExportJob& job, const TTreeListing& listing) {
    // The job reports its end through OnWriteDone. Waiting on the future for at most kHangGuard
    // turns a job that never ends into the result "hang" rather than a stuck test.
    std::promise<std::string> done;
    job.OnWriteDone = [&done](const std::string& error) { done.set_value(error); };
    job.Start(listing);
    std::future<std::string> result = done.get_future();
    if (result.wait_for(kHangGuard) != std::future_status::ready) return "hang";
    // Waits for the job to finish completely before its error is returned, so its counters can be
    // read safely.
    job.WaitForJob();
    return result.get();
}

std::string SourceBytes(const TListedFile& file) {
    // A listed entry either carries its bytes in Data or is read from SourcePath.
    return file.Entry->Data ? *file.Entry->Data : ReadBytes(file.Entry->SourcePath);
}

class ExportTest : public DiscContentFixture {
protected:
    TTreeListing Listing;
    // The target folder, created in SetUp, into which each job writes.
    std::string Place = Scratch.Path() + "/stick";

    void SetUp() override {
        // b.jpg is in both albums, so it is listed once.
        Albums.AddAlbum("Holidays", 0, {"2004061200001.jpg", "b.jpg"});
        Albums.AddAlbum("Garden", 1, {"c.jpg", "b.jpg"});
        fs::create_directories(Place);
    }
    void BuildTree(const std::string& title = "Summer 2004") {
        Build(Content(title));
        Listing = ListTree();
    }
    // What the listing's files hold, by path.
    std::map<std::string, std::string> ListedTree() const {
        std::map<std::string, std::string> tree;
        for (const TListedFile& file : Listing.Files)
            tree[file.Path] = SourceBytes(file);
        return tree;
    }
    // The folder holds exactly the listing and the marker.
    void ExpectFolderHoldsListing(const std::string& folder) {
        EXPECT_TRUE(fs::is_regular_file(folder + "/" + kExportMarker));
        EXPECT_EQ(ExportedTree(folder), ListedTree());
    }
};

TEST(PortableNamesTest, NamesThatAUsbStickRefuses) {
    const struct {
        std::string Name;
        const char* Fault;
    } cases[] = {
        {"2004061200001.jpg", ""},
        {"Grüße aus Köln.jpg", ""},
        {"日本の夏.jpg", ""},
        {std::string(255, 'n'), ""},
        {std::string(256, 'n'), "is longer than 255 characters"},
        {"a:b.jpg", "holds the character :"},
        {"a*.jpg", "holds the character *"},
        {"a?.jpg", "holds the character ?"},
        {"a\".jpg", "holds the character \""},
        {"<a>.jpg", "holds the character <"},
        {"a|b", "holds the character |"},
        {"a\\b", "holds the character \\"},
        {"tab\t.jpg", "holds a control character"},
        {"notes.", "ends with a blank or a dot"},
        {"notes ", "ends with a blank or a dot"},
        {"", "is not a file name"},
        {".", "is not a file name"},
        {"..", "is not a file name"},
    };
    // An acceptable name gives an empty fault text.
    for (const auto& c : cases)
        EXPECT_EQ(PortableNameFault(c.Name), c.Fault) << c.Name;
}

TEST_F(ExportTest, ListingProblemsNameTheFile) {
    BuildTree();
    // The folder name is checked as well, and the colon in "Summer: 2004" is reported with its
    // text.
    EXPECT_EQ(PortableListingProblem("Summer 2004", Listing, true), "");
    EXPECT_NE(PortableListingProblem("Summer: 2004", Listing, false)
                  .find("The folder name \"Summer: 2004\" holds the character :"),
              std::string::npos);
    TTreeListing clash = Listing;
    // Adds "Images/B.JPG" with the last entry's source and a size of 1. It clashes in case with
    // b.jpg, and the message names the added path first.
    clash.Files.push_back({"Images/B.JPG", Listing.Files.back().Entry, 1});
    EXPECT_NE(PortableListingProblem("x", clash, false)
                  .find("Images/B.JPG and Images/b.jpg differ only in letter case"),
              std::string::npos)
        << PortableListingProblem("x", clash, false);
    TTreeListing huge = Listing;
    // A file of exactly kFat32FileLimit bytes passes when the third argument is false and is
    // refused with "4 GiB or larger" when it is true.
    huge.Files.back().Size = kFat32FileLimit;
    EXPECT_EQ(PortableListingProblem("x", huge, false), "") << "only FAT32 limits the size";
    EXPECT_NE(PortableListingProblem("x", huge, true).find("4 GiB or larger"), std::string::npos);
}

TEST(FolderSpaceTest, FilesAndFoldersTakeWholeClusters) {
    TTreeListing listing;
    listing.Folders = {"Images"};
    listing.Files = {{"a", nullptr, 1}, {"Images/b", nullptr, 4097}};
    // Folder, marker and the reserve of one cluster each, then 1 + 2 clusters of data.
    const int64_t needed = 4096 * 3 + 4096 * 3;
    // Trace with 4096-byte clusters: 3 clusters for the folder, marker and reserve, plus 1 cluster
    // for 1 byte and 2 for 4097 bytes, gives 6 clusters or 24576 bytes. Reused space counts with
    // free space: 0 free with all reused fits, while 4096 free plus needed−4097 reused is one byte
    // short.
    const struct {
        int64_t Free, Reused;
        bool Fits;
    } cases[] = {
        {needed, 0, true}, {needed - 1, 0, false}, {0, needed, true}, {4096, needed - 4097, false}};
    for (const auto& c : cases) {
        const std::string problem = SpaceProblem("/media/stick", listing, 4096, c.Free, c.Reused);
        EXPECT_EQ(problem.empty(), c.Fits) << c.Free << " " << c.Reused << ": " << problem;
        if (!c.Fits) {
            // rfind(…, 0) == 0 checks only that the message begins with this text.
            EXPECT_EQ(problem.rfind("Not enough free space in /media/stick: the albums need ", 0),
                      0u)
                << problem;
        }
    }
}

TEST_F(ExportTest, WritesTheTreeIntoAFolderNamedAfterTheTitle) {
    BuildTree();
    // The destination is the place with the title appended. A trailing slash on the place does not
    // double, and an empty title gives "Fotolark".
    const auto job = MakeExportJob(ekFolder, Place + "/", "Summer 2004");
    ASSERT_EQ(job->Destination(), Place + "/Summer 2004");
    ASSERT_EQ(job->Check(Listing), "");
    ASSERT_EQ(RunToEnd(*job, Listing), "");
    // With the default settings the job reads back every byte it wrote, so both counts equal
    // Listing.Bytes.
    EXPECT_TRUE(job->Verified());
    EXPECT_EQ(job->BytesWritten(), Listing.Bytes);
    EXPECT_EQ(job->BytesVerified(), Listing.Bytes);
    ExpectFolderHoldsListing(job->Destination());
    EXPECT_NE(ReadBytes(job->Destination() + "/index.html").find("<html"), std::string::npos)
        << "the web pages too";
    EXPECT_EQ(MakeExportJob(ekFolder, Place, "")->Destination(), Place + "/Fotolark");
}

// What stands where the albums would go decides whether the job may write there.
TEST_F(ExportTest, NeverReplacesAFileItDidNotWrite) {
    BuildTree();
    const std::string folder = Place + "/Summer 2004";
    const struct {
        const char* Case;
        std::vector<std::pair<std::string, std::string>> Present; // relative path, bytes
        bool Earlier;                                             // an earlier export's marker
        bool Accepted;
    } cases[] = {
        {"an empty folder", {}, false, true},
        {"a foreign folder", {{"holiday.txt", "mine"}}, false, false},
        {"a foreign file of the same name as a photo", {{"Images/b.jpg", "mine"}}, false, false},
        {"an earlier export", {{"Images/b.jpg", "old"}, {"Images/gone.jpg", "old"}}, true, true},
        {"an earlier export with someone's file in the way",
         {{"Images/c.jpg", "mine"}},
         true,
         false},
        {"an earlier export with someone's extra file", {{"mine.txt", "mine"}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string marker = "Fotolark export\n";
        for (const auto& [path, bytes] : c.Present) {
            Scratch.Write("stick/Summer 2004/" + path, bytes);
            if (path != "mine.txt" && bytes == "old") marker += path + "\n";
        }
        if (c.Earlier) Scratch.Write(std::string("stick/Summer 2004/") + kExportMarker, marker);
        // A snapshot that proves a refused job changes nothing, whether Check or Start refuses.
        const auto before = FileTree(folder);
        TFolderWriter job(folder);
        const std::string problem = job.Check(Listing);
        EXPECT_EQ(problem.empty(), c.Accepted) << problem;
        // The job itself looks again before it writes anything.
        const std::string error = RunToEnd(job, Listing);
        EXPECT_EQ(error.empty(), c.Accepted) << error;
        if (!c.Accepted) {
            EXPECT_EQ(FileTree(folder), before);
            continue;
        }
        EXPECT_FALSE(fs::exists(folder + "/Images/gone.jpg"))
            << "what the earlier export wrote goes";
        // mine.txt exists only in the last case. It must keep its bytes, and it is removed before
        // the tree is compared.
        if (fs::exists(folder + "/mine.txt")) {
            EXPECT_EQ(ReadBytes(folder + "/mine.txt"), "mine") << "someone's file stays";
            fs::remove(folder + "/mine.txt");
        }
        ExpectFolderHoldsListing(folder);
    }
    fs::remove_all(folder);
    // A plain file where the folder would be is refused and left unchanged.
    Scratch.Write("stick/Summer 2004", "a file");
    EXPECT_NE(TFolderWriter(folder).Check(Listing).find("exists and is not a folder"),
              std::string::npos);
    EXPECT_EQ(ReadBytes(folder), "a file");
}

// Reading back compares each written file with its source: a photo that changes after it was
// written fails the job, naming the file; without Verify the job ends without reading back.
TEST_F(ExportTest, ReadingBackFindsAFileThatDiffers) {
    BuildTree();
    for (const bool verify : {true, false}) {
        SCOPED_TRACE(verify);
        // std::to_string of the bool gives "1" or "0", so each pass writes into its own folder.
        const auto job =
            MakeExportJob(ekFolder, Place + "/" + std::to_string(verify), "Summer 2004");
        fs::create_directories(Place + "/" + std::to_string(verify));
        job->Verify = verify;
        const std::string photo = Albums.Folders.ImageDir + "b.jpg";
        // Once progress reaches the whole listing, writing is over. Overwriting the source photo
        // with as many 'x' bytes then leaves a difference that only reading back finds.
        job->OnProgress = [&](int64_t written) {
            if (written == Listing.Bytes)
                Scratch.Write("base/Images/b.jpg", std::string(ReadBytes(photo).size(), 'x'));
        };
        const std::string error = RunToEnd(*job, Listing);
        if (verify) {
            EXPECT_EQ(error, "FILE \"" + job->Destination() +
                                 "/Images/b.jpg\" DIFFERS FROM WHAT WAS WRITTEN");
        } else {
            EXPECT_EQ(error, "");
        }
        // Verified stays false either way: the check failed with Verify on, and nothing was read
        // back with Verify off.
        EXPECT_EQ(job->Verified(), false);
        // Restores the photo's bytes for the next pass.
        Scratch.Write("base/Images/b.jpg", TAlbumFolder::ImageBytes("b.jpg"));
    }
}

// A marker is outside data: lines that lead out of the folder, directly, through a link or past
// a NUL the system stops at, are never taken for files of the earlier export.
TEST_F(ExportTest, AMarkerNeverLeadsOutOfTheFolder) {
    BuildTree();
    const std::string folder = Place + "/Summer 2004";
    // Scratch.Write returns the full path, which the marker then lists as an absolute line.
    const std::string outside = Scratch.Write("outside/photo.jpg", "not ours");
    fs::create_directories(folder);
    fs::create_directory_symlink(Scratch.Path() + "/outside", folder + "/Linked");
    // The lines climb out directly, name an absolute path, go through the symlinked Linked folder,
    // climb out from inside Images, and hide a climb behind a NUL. The explicit length of 42 keeps
    // that NUL in the string.
    Scratch.Write(std::string("stick/Summer 2004/") + kExportMarker,
                  "Fotolark export\n../../outside/photo.jpg\n" + outside +
                      "\nLinked/photo.jpg\nImages/../../../outside/photo.jpg\n" +
                      std::string(".fotolark-export\0/../../outside/photo.jpg\n", 42));
    TEarlierExport earlier;
    // The folder is accepted, but none of these lines is taken as a file of the earlier export,
    // and the run leaves the outside file as it was.
    EXPECT_EQ(ExistingFolderProblem(folder, Listing, earlier), "");
    EXPECT_TRUE(earlier.Files.empty());
    ASSERT_EQ(RunToEnd(*MakeExportJob(ekFolder, Place, "Summer 2004"), Listing), "");
    EXPECT_EQ(ReadBytes(outside), "not ours");
}

// A file is under its own name only when complete, also when Abort comes in its middle.
TEST_F(ExportTest, AbortLeavesNoHalfWrittenFile) {
    Albums.AddAlbum("Big", 2, {"big.jpg"});
    Scratch.Write("base/Images/big.jpg", PatternBytes(3 << 20, 7)); // three pieces
    BuildTree();
    for (const TExportKind kind : {ekFolder, ekZip}) {
        SCOPED_TRACE(kind == ekFolder ? "folder" : "zip");
        const auto job =
            MakeExportJob(kind, kind == ekFolder ? Place : Place + "/albums.zip", "Summer 2004");
        job->OnProgress = [&job, this](int64_t written) {
            // Abort is asked for from the progress callback once half the bytes are written. The
            // job then ends with the abort text, having written at least half but not all of the
            // listing.
            if (written >= Listing.Bytes / 2) job->Abort();
        };
        EXPECT_EQ(RunToEnd(*job, Listing), "OPERATION ABORTED BY USER");
        EXPECT_GE(job->BytesWritten(), Listing.Bytes / 2);
        EXPECT_LT(job->BytesWritten(), Listing.Bytes);
        // An aborted zip leaves no file at its destination.
        if (kind == ekZip) {
            EXPECT_FALSE(fs::exists(job->Destination()));
            continue;
        }
        // big.jpg is being written when the abort comes, so it must be absent. Every file that
        // does exist must match its source exactly.
        EXPECT_FALSE(fs::exists(job->Destination() + "/Images/big.jpg"));
        for (const TListedFile& file : Listing.Files) {
            if (fs::exists(job->Destination() + "/" + file.Path)) {
                EXPECT_EQ(ReadBytes(job->Destination() + "/" + file.Path), SourceBytes(file))
                    << file.Path;
            }
        }
    }
    // No temporary file is left anywhere.
    for (const auto& entry : fs::recursive_directory_iterator(Place)) {
        const std::string name = entry.path().filename().string();
        // Temporary names start with ".fotolark-", and only the marker may keep that prefix.
        EXPECT_TRUE(name.rfind(".fotolark-", 0) != 0 || name == kExportMarker) << entry.path();
    }
}

TEST_F(ExportTest, ZipReadByThePublicToolsHoldsTheTree) {
    BuildTree();
    const std::string zip = Place + "/albums.zip";
    const auto job = MakeExportJob(ekZip, zip, "Summer 2004");
    ASSERT_EQ(job->Check(Listing), "");
    ASSERT_EQ(RunToEnd(*job, Listing), "");
    EXPECT_TRUE(job->Verified());
    EXPECT_EQ(ZipTree(zip, Scratch.Path() + "/unzipped"), ListedTree());
    // Photos are stored as they are; text is deflated.
    const TCommandResult list = RunCommand("unzip -v " + Quote(zip));
    EXPECT_NE(list.Output.find("Defl"), std::string::npos) << list.Output;
    // For each ".jpg" in unzip's listing, the text from the start of its line up to the name must
    // show the method "Stored".
    for (size_t at = list.Output.find(".jpg"); at != std::string::npos;
         at = list.Output.find(".jpg", at + 1)) {
        const size_t start = list.Output.rfind('\n', at) + 1;
        EXPECT_NE(list.Output.substr(start, at - start).find("Stored"), std::string::npos)
            << list.Output.substr(start, at - start);
    }
}

TEST_F(ExportTest, AZipNeverReplacesAnInput) {
    BuildTree();
    const TDiscContent content = Content("Summer 2004");
    const std::string photo = Albums.Folders.ImageDir + "b.jpg";
    const auto job = MakeExportJob(ekZip, photo, "");
    // A zip target that is an input photo is refused before anything is written, so the photo
    // keeps its bytes. A new file name is accepted, and a folder is refused.
    EXPECT_NE(ExportRefusal(ekZip, *job, Listing, content), "");
    EXPECT_EQ(ReadBytes(photo), TAlbumFolder::ImageBytes("b.jpg"));
    EXPECT_EQ(ExportRefusal(ekZip, *MakeExportJob(ekZip, Place + "/a.zip", ""), Listing, content),
              "");
    EXPECT_NE(ExportRefusal(ekZip, *MakeExportJob(ekZip, Place, ""), Listing, content)
                  .find("is a folder"),
              std::string::npos);
}

// A fake /sys and label folder: sdb (a USB stick, partition sdb1) and sda (a fixed disk).
TEST_F(ExportTest, RemovableDrivesFromTheMountTable) {
    const std::string sys = Scratch.Path() + "/sys";
    Scratch.Write("sys/devices/pci0/usb1/block/sdb/removable", "1\n");
    Scratch.Write("sys/devices/pci0/usb1/block/sdb/sdb1/size", "100\n");
    Scratch.Write("sys/devices/pci0/ata1/block/sda/removable", "0\n");
    Scratch.Write("sys/devices/pci0/ata1/block/sda/sda1/size", "100\n");
    fs::create_directories(sys + "/dev/block");
    // Links under dev/block, named major:minor, lead from a device number to its partition, whose
    // parent folder holds the disk's removable flag.
    fs::create_symlink("../../devices/pci0/usb1/block/sdb/sdb1", sys + "/dev/block/8:17");
    fs::create_symlink("../../devices/pci0/ata1/block/sda/sda1", sys + "/dev/block/8:1");
    const std::string labels = Scratch.Path() + "/by-label";
    fs::create_directories(labels);
    // Link names escape a blank as \x20, and RemovableDrives turns it back into a blank for the
    // label.
    fs::create_symlink("../../sdb1", labels + "/MY\\x20STICK");
    fs::create_symlink("../../sda1", labels + "/SYSTEM");
    const std::string mount = Scratch.Path() + "/media/my stick";
    fs::create_directories(mount);
    std::string escaped = mount;
    // Mount tables write a blank in a path as \040.
    escaped.replace(escaped.find(' '), 1, "\\040");
    // The table follows the mountinfo layout. Only the sdb1 line qualifies: 8:17 leads to a
    // removable disk, while 8:1 leads to a fixed one and proc has no such device.
    const std::string table = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                              "40 22 8:17 / " +
                              escaped +
                              " rw,nosuid - vfat /dev/sdb1 rw\n"
                              "41 22 0:5 / /proc rw - proc proc rw\n";
    const std::vector<TRemovableDrive> drives = RemovableDrives(table, sys, labels);
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].MountPoint, mount);
    EXPECT_EQ(drives[0].Label, "MY STICK");
    EXPECT_GT(drives[0].FreeBytes, 0);
    // The description begins with the label, followed by the mount point in parentheses.
    EXPECT_EQ(DriveDescription(drives[0]).rfind("MY STICK (" + mount + "), ", 0), 0u);
    // Without a label link, the label becomes the last part of the mount point.
    fs::remove(labels + "/MY\\x20STICK");
    EXPECT_EQ(RemovableDrives(table, sys, labels)[0].Label, "my stick")
        << "no label: the mount point's name";
}

} // namespace
