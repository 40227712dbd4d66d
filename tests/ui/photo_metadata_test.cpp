// A photo saved from the window keeps its metadata, and a photo only turned keeps its
// compressed data.
#include "ui_fixture.h"

#include "album_nodes.h"
#include "file_io.h"
#include "jpeg_io.h"
#include "sample_photo.h"
#include "test_pictures.h"
#include "up_down.h"

namespace {

// The value column of a field as `exiv2 -pa` prints it, "(none)" when absent.
std::string FieldValue(const std::multimap<std::string, std::string>& fields, const std::string& key) {
    const auto field = fields.find(key);
    return field == fields.end() ? "(none)" : field->second.substr(field->second.rfind("  ") + 2);
}

} // namespace

TEST_F(MainFormTest, SavedPhotoKeepsItsMetadataThroughTurnsAndEdits) {
    WriteAlbum("a.alb", "Trip", 0, {"Beach"});
    const std::string file = Folders.ImageDir + "Beach.jpg";
    const std::vector<std::uint8_t> original = SamplePhoto(NoisePicture(64, 48, 8), 93, 6);  // stored sideways
    WriteBytes(file, original);
    const auto originalFields = ExivFields(original);
    TMainForm& window = Open();
    const auto showPhoto = [&] {
        window.SelectNode(window.FAlbumTree->topLevelItem(0)->child(0));
        window.ShowPhoto();
    };

    // Turned only: the compressed data turned, not encoded again.
    showPhoto();
    ASSERT_EQ(window.FWorkBitmap.Width(), 48) << "stood upright on loading";
    window.A_RotateR->trigger();
    window.CommitImage(false);
    std::vector<std::uint8_t> saved = ReadWholeFile(file);
    EXPECT_EQ(QuantTables(saved), QuantTables(original));  // a half turn in all: rows stay rows
    EXPECT_EQ(DecodeJpeg(saved.data(), saved.size()).Width(), 64);

    // Straightened: encoded anew, from the file saved before.
    showPhoto();
    window.udRotate->stepBy(150);
    window.A_ApplyRotation->trigger();
    window.CommitImage(false);
    saved = ReadWholeFile(file);
    EXPECT_NE(QuantTables(saved), QuantTables(original));

    const auto fields = ExivFields(saved);
    for (const char* key : {"Exif.Image.Make", "Exif.Image.Model", "Exif.Photo.DateTimeOriginal", "Exif.Photo.MakerNote",
                            "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLongitude", "Xmp.dc.subject",
                            "Iptc.Application2.Caption"})
        EXPECT_EQ(FieldValue(fields, key), FieldValue(originalFields, key)) << key;
    EXPECT_EQ(FieldValue(fields, "Exif.Image.Orientation"), "top, left");
    EXPECT_EQ(FieldValue(fields, "Exif.Photo.PixelXDimension"), "64");
    EXPECT_EQ(EmbeddedIccProfile(saved), SampleIccProfile());
}

// A file from outside, flipped and added: the added file keeps the metadata (taken from the
// outside file before the new name is the image's); a scanned picture gets none.
TEST_F(MainFormTest, AddedPicturesCarryTheirSourcesMetadataOnly) {
    WriteAlbum("a.alb", "Trip", 0);
    const std::string outside = (Base / "camera.jpg").string();
    WriteBytes(outside, SamplePhoto(NoisePicture(64, 48, 2), 93, 1));
    TMainForm& window = Open();
    const auto addToAlbum = [&](const char* caption) {
        window.SelectNode(window.FAlbumTree->topLevelItem(0));
        Prompts->Captions = {caption};
        window.AddPhotoToAlbum();
        const int count = window.FAlbumTree->topLevelItem(0)->childCount();
        return ReadWholeFile(Folders.ImageDir + AsPhotoNode(window.FAlbumTree->topLevelItem(0)->child(count - 1))->Photo().FileName);
    };

    window.LoadImageFile(outside, true);
    window.A_FlipH->trigger();
    const std::vector<std::uint8_t> flipped = addToAlbum("Flipped");
    EXPECT_EQ(FieldValue(ExivFields(flipped), "Exif.Image.Make"), "Fotolark Test Camera Works");
    EXPECT_EQ(QuantTables(flipped), QuantTables(ReadWholeFile(outside)));

    window.TakeImage(NoisePicture(32, 24, 1), isNew, "", true);
    EXPECT_TRUE(ExivFields(addToAlbum("Scanned")).empty());
}

// The current image's information has its shown size; the tree's is read from the file.
TEST_F(MainFormTest, PhotoInformationOfTheImageAndOfATreePhoto) {
    WriteAlbum("a.alb", "Trip", 0, {"Beach"});
    const std::vector<std::uint8_t> photo = SamplePhoto(NoisePicture(64, 48, 8), 93, 1);
    WriteBytes(Folders.ImageDir + "Beach.jpg", photo);
    TMainForm& window = Open();
    EXPECT_FALSE(window.A_PhotoInfo->isEnabled()) << "no image";
    EXPECT_EQ(window.A_PhotoInfo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));

    window.SelectNode(window.FAlbumTree->topLevelItem(0));
    window.FTreeMenuPopup();
    EXPECT_FALSE(window.TreeInfo->isEnabled()) << "an album has no photo information";
    window.SelectNode(window.FAlbumTree->topLevelItem(0)->child(0));
    window.FTreeMenuPopup();
    ASSERT_TRUE(window.TreeInfo->isEnabled());
    window.TreeInfo->trigger();
    ASSERT_EQ(Prompts->Asked.count("Photo Information"), 1);
    EXPECT_EQ(Prompts->ShownInfo.FileName, "Beach.jpg");
    EXPECT_EQ(Prompts->ShownInfo.Width, 64);
    EXPECT_EQ(Prompts->ShownInfo.FileSize, photo.size());
    EXPECT_EQ(Prompts->ShownInfo.Facts.CameraModel, "FT-100");

    window.ShowPhoto();
    window.A_RotateL->trigger();
    ASSERT_TRUE(window.A_PhotoInfo->isEnabled());
    window.A_PhotoInfo->trigger();
    ASSERT_EQ(Prompts->Asked.count("Photo Information"), 2);
    EXPECT_EQ(Prompts->ShownInfo.Width, 48) << "as the turned image is shown";
    EXPECT_EQ(Prompts->ShownInfo.Facts.DateTaken, "2024-05-17 14:03:21");
}

TEST_F(MainFormTest, PhotoInformationOfADamagedNameIsAnError) {
    WriteAlbumStoring("a.alb", "Trip", 0, {{"Broken", ".."}});
    TMainForm& window = Open();
    window.SelectNode(window.FAlbumTree->topLevelItem(0)->child(0));
    window.FTreeMenuPopup();
    window.TreeInfo->trigger();
    EXPECT_EQ(Prompts->Asked.count("Photo Information"), 0);
    ASSERT_EQ(Prompts->Errors.size(), 1);
    EXPECT_TRUE(Prompts->Errors[0].contains("does not name a file")) << Prompts->Errors[0].toStdString();
}
