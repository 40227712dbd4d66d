// Importing a folder: which files, in which order, what each becomes, what is skipped, and a
// cancel half-way.
#include "folder_import.h"

#include "file_io.h"
#include "heif_samples.h"
#include "picture_file.h"
#include "jpeg_io.h"
#include "test_pictures.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

// Camera is the folder being imported; Store holds the albums, with Images/ and Thumbs/ named in
// Place.
class FolderImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The trailing slash lets tests append file names directly, as in `Place.ImageDir +
        // "kept.jpg"`.
        Place.ImageDir = (Store.Path() / "Images/").string();
        Place.ThumbDir = (Store.Path() / "Thumbs/").string();
        fs::create_directories(Place.ImageDir);
        fs::create_directories(Place.ThumbDir);
    }

    // A JPEG in the camera folder, taken on `date` ("2021:03:04 05:06:07"), or with no date
    // and the file time `fileTime` (seconds since 1970).
    std::string Jpeg(const std::string& name, const std::string& date, std::uint32_t seed, time_t fileTime = 0) {
        const std::string file = Camera.File(name);
        fs::create_directories(fs::path(file).parent_path());
        // Equal seed and date give equal bytes, which the duplicate tests rely on.
        WriteJpegFile(NoisePicture(40, 30, seed), file, 90);
        if (!date.empty()) {
            auto image = Exiv2::ImageFactory::open(file);
            // A fresh ExifData replaces the file's metadata, so only DateTimeOriginal is set.
            Exiv2::ExifData exif;
            exif["Exif.Photo.DateTimeOriginal"] = date;
            image->setExifData(exif);
            image->writeMetadata();
        }
        // 0 leaves the file time as the write set it.
        if (fileTime) {
            const utimbuf times{fileTime, fileTime};
            utime(file.c_str(), &times);
        }
        return file;
    }
    // Paths relative to Camera keep expectations independent of where the scratch folder lies.
    std::string Relative(const std::string& file) const { return fs::relative(file, Camera.Path()).string(); }
    std::vector<std::string> Relative(const std::vector<std::string>& files) const {
        std::vector<std::string> names;
        for (const std::string& file : files) names.push_back(Relative(file));
        return names;
    }

    // One import into the store, the index saved as the window saves it.
    TImportSummary Import(TImportControl& control, std::vector<std::unique_ptr<TPhoto>>& photos) {
        // A new index over the store each call means a later Import sees only what earlier ones
        // saved, as the window would.
        TContentIndex index(Store.Path().string());
        std::vector<std::string> stored;
        for (const auto& photo : photos) stored.push_back(photo->FileName);
        TFolderImport import(Place, index, stored);
        TImportSummary summary = import.Run(Camera.Path().string(), control);
        // Photos are appended to the caller's vector, so it accumulates across imports and feeds
        // `stored` next time.
        for (auto& photo : control.TakePhotos()) photos.push_back(std::move(photo));
        EXPECT_TRUE(index.Save());
        return summary;
    }

    TScratchFolder Camera, Store;
    TImportPlace Place;
};

} // namespace

TEST_F(FolderImportTest, PicturesAreFoundInSubFoldersInTheOrderTheyWereTaken) {
    Jpeg("DCIM/100/late.jpg", "2023:08:01 10:00:00", 1);
    Jpeg("early.JPG", "2021:03:04 05:06:07", 2);
    Jpeg("DCIM/undated.jpeg", "", 3, 946684800);  // 2000-01-01: its file time counts
    THeifSample sample;
    sample.Exif = SampleExifBlock(1);  // taken 2024-05-17
    fs::create_directories(Camera.Path() / "DCIM/101");
    WriteBytes(Camera.File("DCIM/101/phone.heic"), EncodeHeifSample(NoisePicture(32, 16, 4), sample));
    // Each path has a dot-named part; dated 1999, any of them found would sort first.
    for (const char* hidden : {".hidden/a.jpg", ".thumbnails/b.jpg", "DCIM/.trashed-1700000000-c.jpg",
                               "DCIM/.trashed-1700000000/d.jpg", ".e.jpg"})
        Jpeg(hidden, "1999:01:01 00:00:00", 5);
    WriteBytes(Camera.File("notes.txt"), {'h', 'i'});

    // Expected order is by taking date: undated.jpeg by its 2000 file time, then 2021, 2023 and
    // the HEIC's 2024. Upper-case .JPG and .jpeg count; dot-named entries and notes.txt do not.
    EXPECT_EQ(Relative(PicturesUnder(Camera.Path().string())),
              (std::vector<std::string>{"DCIM/undated.jpeg", "early.JPG", "DCIM/100/late.jpg", "DCIM/101/phone.heic"}));
}

TEST_F(FolderImportTest, EachPictureBecomesAPhotoOnceAndTheUnreadableAreNamed) {
    const std::string early = Jpeg("early.jpg", "2021:03:04 05:06:07", 1);
    Jpeg("again/early.jpg", "2021:03:04 05:06:07", 1);  // the same bytes in another folder
    Jpeg("kept.jpg", "2022:01:01 00:00:00", 2);
    // Copying kept.jpg's bytes into the image folder, with a photo of that name at 614, makes it
    // already stored.
    WriteBytes(Place.ImageDir + "kept.jpg", ReadWholeFile(Camera.File("kept.jpg")));  // already a photo
    THeifSample sample;
    sample.Exif = SampleExifBlock(1);
    WriteBytes(Camera.File("phone.heic"), EncodeHeifSample(NoisePicture(32, 16, 4), sample));
    // A bare JPEG header and a zero-byte PNG are the two unreadable files.
    WriteBytes(Camera.File("broken.jpg"), {0xFF, 0xD8, 0xFF, 0xE0, 0, 0});
    WriteBytes(Camera.File("empty.png"), {});

    std::vector<std::unique_ptr<TPhoto>> photos;
    photos.push_back(std::make_unique<TPhoto>());
    photos.back()->FileName = "kept.jpg";
    TImportControl control;
    const TImportSummary summary = Import(control, photos);

    // Of two equal files (same date) the first by path is taken.
    EXPECT_EQ(Relative(summary.Added), (std::vector<std::string>{"again/early.jpg", "phone.heic"}));
    EXPECT_EQ(Relative(summary.AlreadyInAlbums), (std::vector<std::string>{"early.jpg", "kept.jpg"}));
    ASSERT_EQ(summary.Unreadable.size(), 2u);
    EXPECT_FALSE(summary.Unreadable[0].second.empty());
    EXPECT_FALSE(summary.Cancelled);
    // Six pictures were looked at: four readable, two unreadable.
    EXPECT_EQ(control.State().Done, 6);

    ASSERT_EQ(photos.size(), 3u);
    // photos[0] is the kept.jpg placeholder; the copy from "again/" still takes the plain name
    // "early.jpg", and its caption is the name without extension.
    const TPhoto& copied = *photos[1];
    EXPECT_EQ(copied.FileName, "early.jpg");
    EXPECT_EQ(copied.Caption, "early");
    EXPECT_EQ(ReadWholeFile(Place.ImageDir + "early.jpg"), ReadWholeFile(early)) << "a JPEG is kept as it is";
    EXPECT_EQ(copied.ImageSize, std::int32_t(fs::file_size(early)));
    EXPECT_EQ(copied.ThumbSize, std::int32_t(fs::file_size(Place.ThumbDir + "early.jpg")));
    // The HEIC is converted, so it is stored under a .jpg name at its 32-pixel width.
    EXPECT_EQ(photos[2]->FileName, "phone.jpg");
    EXPECT_TRUE(HoldsJpegData(Place.ImageDir + "phone.jpg"));
    EXPECT_EQ(ReadJpegFile(Place.ImageDir + "phone.jpg").Width(), 32);

    const std::string text = ImportSummaryText(summary);
    EXPECT_NE(text.find("Added: 2\nAlready in albums: 2\nUnreadable: 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find(Camera.File("broken.jpg") + ": "), std::string::npos) << text;
    EXPECT_NE(text.find(Camera.File("empty.png") + ": "), std::string::npos) << text;

    // The same folder again: nothing new, nothing written.
    TImportControl second;
    const TImportSummary again = Import(second, photos);
    EXPECT_TRUE(again.Added.empty());
    // All four readable pictures now match stored photos; the unreadable two stay outside both
    // lists.
    EXPECT_EQ(again.AlreadyInAlbums.size(), 4u);
    EXPECT_EQ(photos.size(), 3u);
}

TEST_F(FolderImportTest, ANameTakenInTheImageFolderGetsANewOne) {
    Jpeg("beach.jpg", "2021:03:04 05:06:07", 1);
    // The name counts as taken though only its case differs; the existing file must stay
    // untouched.
    WriteBytes(Place.ImageDir + "BEACH.JPG", {1, 2, 3});
    std::vector<std::unique_ptr<TPhoto>> photos;
    TImportControl control;
    Import(control, photos);
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_NE(photos[0]->FileName, "beach.jpg");
    EXPECT_EQ(ReadWholeFile(Place.ImageDir + "BEACH.JPG"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(fs::exists(Place.ImageDir + photos[0]->FileName));
}

TEST_F(FolderImportTest, ACancelHalfWayKeepsWhatWasAddedWhole) {
    // Dates 2021:03:01 to 06 fix the order p0 to p5.
    for (int i = 0; i < 6; ++i) Jpeg("p" + std::to_string(i) + ".jpg", "2021:03:0" + std::to_string(i + 1) + " 00:00:00", i);
    std::vector<std::unique_ptr<TPhoto>> photos;
    TImportControl control;
    control.OnReport = [&control](const TImportControl::TState& state) {
        if (state.Done == 3) control.Cancel();
    };
    const TImportSummary summary = Import(control, photos);
    EXPECT_TRUE(summary.Cancelled);
    // The cancel asked for at Done 3 still leaves four pictures added, each with image and
    // thumbnail.
    EXPECT_EQ(Relative(summary.Added), (std::vector<std::string>{"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg"}));
    ASSERT_EQ(photos.size(), 4u);
    for (const auto& photo : photos) {
        EXPECT_TRUE(fs::exists(Place.ImageDir + photo->FileName)) << photo->FileName;
        EXPECT_TRUE(fs::exists(Place.ThumbDir + photo->FileName)) << photo->FileName;
    }
    // Exactly four entries: no partial or temporary file is left in the image folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(Place.ImageDir), fs::directory_iterator()), 4);

    // The rest comes with the next import.
    TImportControl rest;
    // The four already imported are recognised, so only p4 and p5 are new.
    EXPECT_EQ(Import(rest, photos).Added.size(), 2u);
}
