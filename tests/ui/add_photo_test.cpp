// Adding the current image to an album: where its file goes, its thumbnail and its node.
#include "ui_fixture.h"

#include "album_nodes.h"
#include "jpeg_io.h"
#include "picture_file.h"

#include <QImage>

#include <fstream>

namespace fs = std::filesystem;

// Fixture for adding photos: two albums whose names differ only in case, a picture file outside
// the storage folders, and access to the photo held by a tree node.
class AddPhotoTest : public MainFormTest {
protected:
    TMainForm& OpenWithAlbums() {
        // The first album, "Trip", starts with one photo, "Beach"; the second, "trip", starts
        // empty.
        WriteAlbum("a.alb", "Trip", 0, {"Beach"});
        WriteAlbum("b.alb", "trip", 1);
        return Open();
    }
    std::string Outside(const std::string& name) {
        const fs::path folder = Base / "outside";
        fs::create_directories(folder);
        TBitmap32 picture(40, 30);
        picture.Clear(Color32(200, 100, 50));
        // A solid 40x30 JPEG, so a quarter turn shows as a width of 30.
        WriteJpegFile(picture, (folder / name).string(), 90);
        return (folder / name).string();
    }
    static TPhoto& PhotoAt(TMainForm& window, int album, int photo) {
        // Albums are top-level tree items and photos are their children; the child is cast to a
        // photo node to reach its photo.
        return AsPhotoNode(window.FAlbumTree->topLevelItem(album)->child(photo))->Photo();
    }
};

TEST_F(AddPhotoTest, AScannedImageGetsTheNextNameAThumbnailAndItsSizes) {
    TMainForm& window = OpenWithAlbums();
    // With the counter at 3 and today as the last scan date, the next generated name is today's
    // date followed by 00004.
    OpenSettings()->setValue("Prefs/Filenum", "3");
    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%Y%m%d", std::localtime(&now));
    OpenSettings()->setValue("Prefs/LastScan", QString::fromLatin1(today));
    ShowImage(window, 64, 48);
    window.FImageSource = isNew;
    Prompts->Albums = {"Trip"};
    Prompts->Captions = {"Harbour"};
    window.A_SaveImage->setEnabled(true);
    window.CommitImage(true);

    const std::string name = std::string(today) + "00004.jpg";
    ASSERT_EQ(window.FAlbumTree->topLevelItem(0)->childCount(), 2);
    const TPhoto& photo = PhotoAt(window, 0, 1);
    EXPECT_EQ(photo.FileName, name);
    EXPECT_EQ(photo.Caption, "Harbour");
    EXPECT_EQ(photo.ImageSize, static_cast<int32_t>(fs::file_size(Folders.ImageDir + name)));
    EXPECT_EQ(photo.ThumbSize, static_cast<int32_t>(fs::file_size(Folders.ThumbDir + name)));
    // Both albums were offered, in tree order, before "Trip" was taken.
    EXPECT_EQ(Prompts->Offered, (std::vector<std::string>{"Trip", "trip"}));
    // A successful add clears the image view.
    EXPECT_FALSE(window.FImgView->HasImage());
    EXPECT_TRUE(window.FAlbumsModified);
    EXPECT_EQ(window.StatusText(2).toStdString(), name);
}

TEST_F(AddPhotoTest, AnUnchangedFileIsCopiedAndAnExistingNameIsNeverOverwritten) {
    TMainForm& window = OpenWithAlbums();
    const std::string beach = Outside("beach.jpg");
    // The outside file is loaded unchanged and then added to the second album.
    window.LoadImageFile(beach, true);
    window.SelectNode(window.FAlbumTree->topLevelItem(1));
    Prompts->Captions = {"First"};
    window.AddPhotoToAlbum();
    EXPECT_EQ(PhotoAt(window, 1, 0).FileName, "beach.jpg");
    EXPECT_EQ(fs::file_size(Folders.ImageDir + "beach.jpg"), fs::file_size(beach));

    // The stored copy is replaced by four bytes of text; adding the same file again must not
    // overwrite it.
    std::ofstream(Folders.ImageDir + "beach.jpg", std::ios::trunc) << "kept";
    window.LoadImageFile(beach, true);
    window.SelectNode(window.FAlbumTree->topLevelItem(1));
    Prompts->Captions = {"Second"};
    window.AddPhotoToAlbum();
    // The second copy gets another name and its own file.
    EXPECT_NE(PhotoAt(window, 1, 1).FileName, "beach.jpg");
    EXPECT_TRUE(fs::exists(Folders.ImageDir + PhotoAt(window, 1, 1).FileName));
    std::string kept;
    std::ifstream(Folders.ImageDir + "beach.jpg") >> kept;
    EXPECT_EQ(kept, "kept");
}

// Beach.JPG beside beach.jpg could never go onto one disc: a name taken in another letter
// case is taken, and the copy gets a new name.
TEST_F(AddPhotoTest, ACopyWhoseNameDiffersOnlyInCaseGetsANewName) {
    TMainForm& window = OpenWithAlbums();
    std::ofstream(Folders.ImageDir + "BEACH.JPG") << "kept";
    window.LoadImageFile(Outside("beach.jpg"), true);
    window.SelectNode(window.FAlbumTree->topLevelItem(1));
    Prompts->Captions = {"First"};
    window.AddPhotoToAlbum();
    const std::string name = PhotoAt(window, 1, 0).FileName;
    EXPECT_NE(name, "beach.jpg");
    EXPECT_TRUE(fs::exists(Folders.ImageDir + name));
    EXPECT_FALSE(fs::exists(Folders.ImageDir + "beach.jpg"));
    // Still the four bytes of "kept": the file in the other letter case was not overwritten.
    EXPECT_EQ(fs::file_size(Folders.ImageDir + "BEACH.JPG"), 4u);
}

TEST_F(AddPhotoTest, AChangedFileIsWrittenToTheImageFolderAndTheOriginalLeftAlone) {
    TMainForm& window = OpenWithAlbums();
    const std::string dunes = Outside("dunes.jpg");
    const auto before = fs::file_size(dunes);
    window.LoadImageFile(dunes, true);
    // Turning the image marks it changed, so it is written out rather than copied.
    window.A_RotateR->trigger();
    window.SelectNode(window.FAlbumTree->topLevelItem(0));
    Prompts->Captions = {"Dunes"};
    window.AddPhotoToAlbum();
    // The source keeps its size, while the stored copy is 30 wide after the right turn.
    EXPECT_EQ(fs::file_size(dunes), before);
    EXPECT_EQ(ReadJpegFile(Folders.ImageDir + "dunes.jpg").Width(), 30) << "the turned picture";
    EXPECT_FALSE(window.FModified);
}

TEST_F(AddPhotoTest, ChoosingAnAlbumIgnoresCaseAndTakesTheFirstMatch) {
    TMainForm& window = OpenWithAlbums();
    ShowImage(window, 8, 8);
    // TRIP matches both "Trip" and "trip"; only the first album gets the photo, going from one
    // photo to two.
    Prompts->Albums = {"TRIP"};
    Prompts->Captions = {"Any"};
    EXPECT_TRUE(window.ChooseAlbumAndAdd(QPoint(-1, -1)));
    EXPECT_EQ(window.FAlbumTree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(window.FAlbumTree->topLevelItem(1)->childCount(), 0);
}

TEST_F(AddPhotoTest, CancellingThePropertiesKeepsTheImageAsUnchanged) {
    TMainForm& window = OpenWithAlbums();
    ShowImage(window, 8, 8);
    window.FModified = true;
    // Captions is left empty here; the test takes that as cancelling the properties.
    Prompts->Albums = {"Trip"};
    window.CommitImage(false);  // as the "Image Changed" question runs it
    EXPECT_TRUE(window.FImgView->HasImage());
    // The change flag is cleared even though nothing was added, and the image stays shown.
    EXPECT_FALSE(window.FModified);
    EXPECT_EQ(window.FAlbumTree->topLevelItem(0)->childCount(), 1);
}

TEST_F(AddPhotoTest, WithoutAnAlbumTheUserIsToldToCreateOne) {
    TMainForm& window = Open();
    ShowImage(window, 8, 8);
    // With no album, the add ends with one information message and the image still shown.
    window.CommitImage(true);
    EXPECT_EQ(Prompts->Informations.size(), 1);
    EXPECT_TRUE(window.FImgView->HasImage());
}

TEST_F(AddPhotoTest, ReSavingAnAlbumPhotoUpdatesItsFilesAndSizes) {
    TMainForm& window = OpenWithAlbums();
    TBitmap32 picture(20, 10);
    picture.Clear(Color32(1, 2, 3));
    // A 20x10 picture is stored under the album photo's file name, so a left turn makes it 10
    // wide.
    WriteJpegFile(picture, Folders.ImageDir + "Beach.jpg", 90);
    window.SelectNode(window.FAlbumTree->topLevelItem(0)->child(0));
    window.ShowPhoto();
    window.A_RotateL->trigger();
    window.CommitImage(true);
    EXPECT_EQ(ReadJpegFile(Folders.ImageDir + "Beach.jpg").Width(), 10);
    EXPECT_TRUE(fs::exists(Folders.ThumbDir + "Beach.jpg"));
    // The thumbnail size recorded on the photo must match the rewritten thumbnail file.
    EXPECT_EQ(PhotoAt(window, 0, 0).ThumbSize, static_cast<int32_t>(fs::file_size(Folders.ThumbDir + "Beach.jpg")));
    EXPECT_TRUE(window.FAlbumsModified);
    EXPECT_FALSE(window.FModified);
}

// Only the file-name part of a stored name is used: a photo stored as "../victim.jpg" is
// Images/victim.jpg, and re-saving it never writes beside the image folder.
TEST_F(AddPhotoTest, ReSavingAPhotoWhoseStoredNameCarriesAPathStaysInTheImageFolder) {
    WriteAlbumStoring("a.alb", "Trip", 0, {{"Victim", "../victim.jpg"}});
    TBitmap32 picture(20, 10);
    picture.Clear(Color32(1, 2, 3));
    WriteJpegFile(picture, Folders.ImageDir + "victim.jpg", 90);
    // A file in the base folder that must keep its text after the re-save.
    std::ofstream(Base / "victim.jpg") << "outside";
    TMainForm& window = Open();
    window.SelectNode(window.FAlbumTree->topLevelItem(0)->child(0));
    window.ShowPhoto();
    // The shown photo's file name has lost its path part.
    EXPECT_EQ(window.FImageFile, "victim.jpg");
    window.A_RotateL->trigger();
    window.CommitImage(true);

    EXPECT_TRUE(Prompts->Errors.isEmpty());
    std::string outside;
    std::ifstream(Base / "victim.jpg") >> outside;
    EXPECT_EQ(outside, "outside");
    EXPECT_EQ(ReadJpegFile(Folders.ImageDir + "victim.jpg").Width(), 10);
    EXPECT_EQ(PhotoAt(window, 0, 0).ImageSize, static_cast<int32_t>(fs::file_size(Folders.ImageDir + "victim.jpg")));
    EXPECT_TRUE(fs::exists(Folders.ThumbDir + "victim.jpg"));
}

// The "Image Changed" question runs after the user clicked another photo: the new sizes
// belong to the photo that was saved, not to the one clicked.
TEST_F(AddPhotoTest, SizesOfASavedPhotoGoToThatPhotoAfterTheSelectionMoved) {
    WriteAlbum("a.alb", "Trip", 0, {"Beach", "Dunes"});
    TBitmap32 picture(20, 10);
    picture.Clear(Color32(1, 2, 3));
    WriteJpegFile(picture, Folders.ImageDir + "Beach.jpg", 90);
    TMainForm& window = Open();
    QTreeWidgetItem* trip = window.FAlbumTree->topLevelItem(0);
    // These sizes on the second photo must survive the save that clicking it triggers.
    PhotoAt(window, 0, 1).ImageSize = 111;
    PhotoAt(window, 0, 1).ThumbSize = 222;
    window.SelectNode(trip->child(0));
    window.FAlbumTreeClick();
    window.ShowPhoto();
    window.A_RotateL->trigger();

    window.SelectNode(trip->child(1));
    // Answering yes to "Image Changed" saves the turned first photo.
    Prompts->Answers = {mrYes};
    // Clicking the second photo while the first is changed asks the question exactly once.
    window.FAlbumTreeClick();
    EXPECT_EQ(Prompts->Asked, QStringList{"Image Changed"});
    EXPECT_EQ(PhotoAt(window, 0, 0).ImageSize, static_cast<int32_t>(fs::file_size(Folders.ImageDir + "Beach.jpg")));
    EXPECT_EQ(PhotoAt(window, 0, 0).ThumbSize, static_cast<int32_t>(fs::file_size(Folders.ThumbDir + "Beach.jpg")));
    EXPECT_EQ(PhotoAt(window, 0, 1).ImageSize, 111);
    EXPECT_EQ(PhotoAt(window, 0, 1).ThumbSize, 222);
}

TEST_F(AddPhotoTest, AFileNameUsedByAnAlbumInAnyCaseIsFound) {
    TMainForm& window = OpenWithAlbums();
    // Lookup goes by file name alone, ignoring folder and letter case.
    EXPECT_NE(window.FindPhotoByFile("/elsewhere/BEACH.JPG"), nullptr);
    EXPECT_EQ(window.FindPhotoByFile("/elsewhere/beach2.jpg"), nullptr);
    TPhotoNode* node = nullptr;
    Prompts->Answers = {mrYes};
    // When yes is answered, the duplicate check returns that answer and hands back the node of the
    // matching photo.
    EXPECT_EQ(window.CheckDupImage("/x/beach.jpg", node), mrYes);
    EXPECT_EQ(node, window.FAlbumTree->topLevelItem(0)->child(0));
}

// A picture of another format becomes a JPEG photo under a ".jpg" name (the next generated name
// when that is taken), and stays one when it is turned and saved again.
TEST_F(AddPhotoTest, APictureOfAnotherFormatBecomesAJpegPhoto) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 100, 50));
    const std::string bmp = (Base / "bmp.bmp").string();
    ASSERT_TRUE(picture.save(QString::fromStdString(bmp), "BMP"));
    for (const bool nameTaken : {false, true}) {
        SCOPED_TRACE(nameTaken ? "bmp.jpg taken" : "bmp.jpg free");
        TMainForm& window = OpenWithAlbums();
        // Five bytes of text occupy bmp.jpg, which forces a generated name.
        if (nameTaken) std::ofstream(Folders.ImageDir + "bmp.jpg") << "taken";
        // The BMP outside the storage is opened through the new-image action.
        Prompts->FileToOpen = QString::fromStdString(bmp);
        window.A_NewImage->trigger();
        Prompts->Albums = {"Trip"};
        Prompts->Captions = {"Bitmap"};
        window.ChooseAlbumAndAdd(QPoint(-1, -1));

        // The picture is added to the first album, beside Beach.
        ASSERT_EQ(window.FAlbumTree->topLevelItem(0)->childCount(), 2);
        const std::string name = PhotoAt(window, 0, 1).FileName;
        EXPECT_EQ(name == "bmp.jpg", !nameTaken) << name;
        EXPECT_EQ(fs::path(name).extension(), ".jpg");
        EXPECT_TRUE(HoldsJpegData(Folders.ImageDir + name));
        EXPECT_FALSE(fs::exists(Folders.ImageDir + "bmp.bmp"));
        // When the name was taken, bmp.jpg still holds its five bytes; otherwise bmp.jpg is the
        // new photo itself.
        EXPECT_EQ(fs::file_size(Folders.ImageDir + "bmp.jpg"), nameTaken ? 5u : fs::file_size(Folders.ImageDir + name));

        window.SelectNode(window.FAlbumTree->topLevelItem(0)->child(1));
        window.ShowPhoto();
        window.A_RotateR->trigger();
        window.CommitImage(true);
        EXPECT_TRUE(Prompts->Errors.isEmpty()) << Prompts->Errors.join('\n').toStdString();
        EXPECT_EQ(ReadJpegFile(Folders.ImageDir + name).Width(), 30);
        // Dropping the window and recreating the storage folders lets the next pass start from a
        // fresh window and an empty image folder.
        Window.reset();
        fs::remove_all(Folders.ImageDir);
        CreateStorageFolders(Folders);
    }
}

// A photo file whose content is not what its extension says is read by its content.
TEST_F(AddPhotoTest, APhotoFileIsReadByItsContent) {
    WriteAlbumStoring("a.alb", "Trip", 0, {{"Old", "old.bmp"}});
    TBitmap32 picture(20, 10);
    picture.Clear(Color32(1, 2, 3));
    // JPEG data under a .bmp name; reading must go by content and give the 20-pixel width.
    WriteJpegFile(picture, Folders.ImageDir + "old.bmp", 90);
    TMainForm& window = Open();
    window.SelectNode(window.FAlbumTree->topLevelItem(0)->child(0));
    window.ShowPhoto();
    EXPECT_TRUE(Prompts->Errors.isEmpty()) << Prompts->Errors.join('\n').toStdString();
    EXPECT_EQ(window.FWorkBitmap.Width(), 20);
}
