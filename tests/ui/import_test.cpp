// Image files coming in through the open dialog and drops on the view and the tree.
#include "ui_fixture.h"

#include "album_nodes.h"
#include "file_names.h"
#include "jpeg_io.h"

#include <QImage>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;

// Adds two prepared albums and a writer of small JPEG pictures to the main-window fixture. Most
// tests below reach the window through OpenWithAlbums; the empty-tree test calls Open directly.
class ImportTest : public MainFormTest {
protected:
    // Writes "Trip" at position 0 with one photo named 2003041200003 and "Home" at position 1 with
    // one photo, then opens the window. Tests rely on Trip being top-level item 0 and Home item 1.
    // They also rely on a picture named 2003041200003 with a .jpg or .JPG extension counting as
    // already used.
    TMainForm& OpenWithAlbums() {
        WriteAlbum("a.alb", "Trip", 0, {"2003041200003"});
        WriteAlbum("b.alb", "Home", 1, {"Garden"});
        return Open();
    }
    // Writes a one-colour JPEG, width by 8 pixels at quality 90, into the "desktop" folder under
    // Base and returns its full path. The width lets a test tell pictures apart: for example, 12
    // against 20 in the two-file drop.
    QString Picture(const std::string& name, int width = 12) {
        const fs::path folder = Base / "desktop";
        // create_directories does nothing when the folder already exists, so a test may call
        // Picture several times.
        fs::create_directories(folder);
        TBitmap32 picture(width, 8);
        picture.Clear(Color32(10, 20, 30));
        WriteJpegFile(picture, (folder / name).string(), 90);
        return QString::fromStdString((folder / name).string());
    }
};

// Extensions match in any case (JPEG, HEIC and TIF pass). A bare "jpg" with no extension is
// refused, and so is a name ending in ".part" after ".jpg". The view also refuses an empty list.
TEST_F(ImportTest, OnlyPictureFilesAreTakenByEitherTarget) {
    TMainForm& window = OpenWithAlbums();
    for (const char* taken : {"/x/photo.JPEG", "/x/photo.jpg", "/x/IMG_1.HEIC", "/x/a.heif", "/x/a.avif",
                              "/x/a.webp", "/x/a.png", "/x/a.TIF", "/x/a.tiff", "/x/a.gif", "/x/a.bmp"}) {
        EXPECT_TRUE(window.FImgViewDropAccepts({taken})) << taken;
        // The tree check gets a null target and true. AnEmptyTreeRefusesDrops shows this same call
        // refused once no album exists.
        EXPECT_TRUE(window.FTreeDropAccepts({taken}, nullptr, true)) << taken;
    }
    for (const char* refused : {"/x/notes.txt", "/x/movie.mov", "/x/jpg", "/x/photo.jpg.part"}) {
        EXPECT_FALSE(window.FImgViewDropAccepts({refused})) << refused;
        EXPECT_FALSE(window.FTreeDropAccepts({refused}, nullptr, true)) << refused;
    }
    EXPECT_FALSE(window.FImgViewDropAccepts({}));
}

TEST_F(ImportTest, AnEmptyTreeRefusesDrops) {
    TMainForm& window = Open();
    // No album file was written, so the tree is empty and even a valid JPEG name is refused.
    EXPECT_FALSE(window.FTreeDropAccepts({"/x/photo.jpg"}, nullptr, true));
}

// Both files arrive in one drop. There is a single "Files Dropped" notice and only the first is
// loaded. Width 12, not 20, shows which one it was, and its path becomes FImageFile with the
// source isFile.
TEST_F(ImportTest, TwoFilesOnTheViewWarnThenShowTheFirst) {
    TMainForm& window = OpenWithAlbums();
    const QString first = Picture("first.jpg", 12), second = Picture("second.jpg", 20);
    window.FImgViewDropDrop({first, second});
    EXPECT_EQ(Prompts->Informations, QStringList{"Files Dropped"});
    EXPECT_EQ(window.FImgView->Bitmap().Width(), 12);
    EXPECT_EQ(window.FImageSource, isFile);
    EXPECT_EQ(window.FImageFile, first.toStdString());
}

TEST_F(ImportTest, ADuplicateDroppedOnTheViewBecomesACopyInTheImageFolder) {
    TMainForm& window = OpenWithAlbums();
    // The upper-case extension still matches Trip's photo, so the drop must ask "Image Already
    // Used".
    const QString used = Picture("2003041200003.JPG");
    Prompts->Answers = {mrYes};
    window.FImgViewDropDrop({used});
    EXPECT_EQ(Prompts->Asked, QStringList{"Image Already Used"});
    EXPECT_EQ(window.FImageSource, isFileCopy);
    // Yes puts a copy in the image folder and shows that copy as isFileCopy rather than the
    // dropped original.
    EXPECT_EQ(FolderPart(window.FImageFile), Folders.ImageDir);
    EXPECT_TRUE(fs::exists(window.FImageFile));
    EXPECT_TRUE(window.FImgView->HasImage());

    Prompts->Answers = {mrNo};
    const std::string shown = window.FImageFile;
    window.FImgViewDropDrop({used});
    // The second drop is answered No, so the path shown must be the copy made by the first drop.
    EXPECT_EQ(window.FImageFile, shown) << "No leaves everything as it was";
}

// The "Image Already Used" dialog cannot show a photo whose file is missing: the error is
// shown and the drop ends, on either target.
TEST_F(ImportTest, AUsedPhotoThatCannotBeShownEndsTheDrop) {
    TMainForm& window = OpenWithAlbums();
    const QString used = Picture("2003041200003.jpg");
    // The scripted dialog fails with this text. The view drop and then the tree drop each report
    // it once, which gives the two equal entries checked below.
    Prompts->UsedImageError = "Cannot open 2003041200003.jpg";
    window.FImgViewDropDrop({used});
    // A caption is scripted so that a tree drop getting past the dialog would add a photo. Home
    // keeping one child shows it did not.
    Prompts->Captions = {"Dropped"};
    window.FTreeDropDrop({used}, nullptr);
    EXPECT_EQ(Prompts->Errors, (QStringList{"Cannot open 2003041200003.jpg", "Cannot open 2003041200003.jpg"}));
    EXPECT_FALSE(window.FImgView->HasImage());
    EXPECT_EQ(window.FImageSource, isNew);
    EXPECT_EQ(window.FAlbumTree->topLevelItem(1)->childCount(), 1);
    EXPECT_TRUE(fs::is_empty(Folders.ImageDir));
}

// A null target stands for the space below the last node. The photo therefore joins Home, the last
// album, as its second child, captioned from the script. The file is copied into the image folder,
// Home is expanded, and the albums become modified.
TEST_F(ImportTest, ADropBelowTheLastNodeAddsToTheLastAlbum) {
    TMainForm& window = OpenWithAlbums();
    Prompts->Captions = {"Dropped"};
    window.FTreeDropDrop({Picture("new.jpg")}, nullptr);
    QTreeWidgetItem* home = window.FAlbumTree->topLevelItem(1);
    ASSERT_EQ(home->childCount(), 2);
    EXPECT_EQ(home->child(1)->text(0), "Dropped");
    EXPECT_TRUE(fs::exists(Folders.ImageDir + "new.jpg"));
    EXPECT_TRUE(home->isExpanded());
    EXPECT_TRUE(window.FAlbumsModified);
}

TEST_F(ImportTest, ADuplicateDroppedOnAPhotoGoesToThatPhotosAlbum) {
    TMainForm& window = OpenWithAlbums();
    // Home is selected, yet the drop lands on Trip's photo and the copy joins Trip. The drop
    // target, not the selection, picks the album.
    window.SelectNode(window.FAlbumTree->topLevelItem(1));
    Prompts->Answers = {mrYes};
    Prompts->Captions = {"Again"};
    window.FTreeDropDrop({Picture("2003041200003.jpg")}, window.FAlbumTree->topLevelItem(0)->child(0));
    QTreeWidgetItem* trip = window.FAlbumTree->topLevelItem(0);
    ASSERT_EQ(trip->childCount(), 2);
    const TPhoto& copy = AsPhotoNode(trip->child(1))->Photo();
    // The copy must get a file name of its own in the image folder, not the used name.
    EXPECT_NE(copy.FileName, "2003041200003.jpg");
    EXPECT_TRUE(fs::exists(Folders.ImageDir + copy.FileName));
}

TEST_F(ImportTest, CancellingThePropertiesAfterATreeDropKeepsTheCurrentImage) {
    TMainForm& window = OpenWithAlbums();
    // A 5-wide image marked isNew makes the tree drop ask "Image Changed" before replacing it.
    ShowImage(window, 5, 5);
    window.FImageSource = isNew;
    Prompts->Answers = {mrNo};  // the scan is let go, then the photo's properties are cancelled
    window.FTreeDropDrop({Picture("other.jpg", 30)}, nullptr);
    EXPECT_EQ(Prompts->Asked, (QStringList{"Image Changed", "Photo Properties"}));
    // Cancelling the properties must leave the 5-wide work bitmap, its isNew source, and Home's
    // single photo as they were.
    EXPECT_EQ(window.FWorkBitmap.Width(), 5);
    EXPECT_EQ(window.FImageSource, isNew);
    EXPECT_EQ(window.FAlbumTree->topLevelItem(1)->childCount(), 1);
}

// Opening a file through the dialog asks only "Open", even when an album uses its name. The file
// loads as isFile, unlike the same file dropped on the view.
TEST_F(ImportTest, TheOpenDialogLoadsWithoutTheDuplicateQuestion) {
    TMainForm& window = OpenWithAlbums();
    Prompts->FileToOpen = Picture("2003041200003.jpg");
    window.A_NewImage->trigger();
    EXPECT_EQ(Prompts->Asked, QStringList{"Open"});
    EXPECT_EQ(window.FImageSource, isFile);
    EXPECT_TRUE(window.FImgView->HasImage());
}

// A picture that fails to decode never becomes a photo, whichever way it comes in: the
// current image stays with its source, file and modified flag, no copy or thumbnail is left
// behind, and adding the current image afterwards adds that image.
TEST_F(ImportTest, APictureThatCannotBeDecodedChangesNothing) {
    // One route into the window: a trace name, the file name the broken bytes are written under,
    // and the action that brings the file in with whatever answers and captions that route's
    // dialogs need.
    struct TWay {
        const char* name;
        const char* file;  // "2003041200003.jpg" is used by an album, so it asks about a copy
        std::function<void(TMainForm&, TScriptedPrompts&, const QString&)> bringIn;
    };
    const TWay ways[] = {
        {"open dialog", "broken.jpg",
         [](TMainForm& w, TScriptedPrompts& p, const QString& f) { p.FileToOpen = f; w.A_NewImage->trigger(); }},
        {"drop on the view", "broken.jpg", [](TMainForm& w, TScriptedPrompts&, const QString& f) { w.FImgViewDropDrop({f}); }},
        {"copy dropped on the view", "2003041200003.jpg",
         [](TMainForm& w, TScriptedPrompts& p, const QString& f) { p.Answers = {mrYes}; w.FImgViewDropDrop({f}); }},
        {"drop on the tree", "broken.jpg",
         [](TMainForm& w, TScriptedPrompts& p, const QString& f) { p.Captions = {"Broken"}; w.FTreeDropDrop({f}, nullptr); }},
        {"copy dropped on the tree", "2003041200003.jpg",
         [](TMainForm& w, TScriptedPrompts& p, const QString& f) {
             p.Answers = {mrYes};
             p.Captions = {"Broken"};
             w.FTreeDropDrop({f}, nullptr);
         }},
    };
    // Each pass empties the image and thumbnail folders and opens a fresh window. Files or nodes
    // left by an earlier route therefore cannot hide a failure in a later one.
    for (const TWay& way : ways) {
        SCOPED_TRACE(way.name);
        fs::remove_all(Folders.ImageDir);
        fs::remove_all(Folders.ThumbDir);
        CreateStorageFolders(Folders);
        const QString good = Picture("good.jpg", 12);
        const fs::path broken = Base / way.file;
        // Plain text under a .jpg name passes the extension filters of both drop targets but
        // cannot be decoded.
        std::ofstream(broken) << "not a jpeg";
        TMainForm& window = OpenWithAlbums();
        // A good 12x8 picture loaded and then turned right gives the state that must survive:
        // source isFile, its path, modified, and 8 wide.
        window.LoadImageFile(good.toStdString(), true);
        window.A_RotateR->trigger();  // 8 x 12 now, and modified

        way.bringIn(window, *Prompts, QString::fromStdString(broken.string()));
        // Exactly one error per route; a second message would mean a later step ran on the failed
        // picture.
        EXPECT_EQ(Prompts->Errors.size(), 1);
        EXPECT_EQ(window.FImageSource, isFile);
        EXPECT_EQ(window.FImageFile, good.toStdString());
        EXPECT_TRUE(window.FModified);
        EXPECT_EQ(window.FWorkBitmap.Width(), 8);
        EXPECT_EQ(window.FImgView->Bitmap().Width(), 8);
        EXPECT_TRUE(fs::is_empty(Folders.ImageDir));
        EXPECT_TRUE(fs::is_empty(Folders.ThumbDir));
        EXPECT_EQ(window.FAlbumTree->topLevelItem(1)->childCount(), 1);

        // Committing afterwards to Home with caption "Good" must store good.jpg still 8 wide. This
        // shows the failed import did not swap the image being committed.
        Prompts->Albums = {"Home"};
        Prompts->Captions = {"Good"};
        window.CommitImage(true);
        QTreeWidgetItem* home = window.FAlbumTree->topLevelItem(1);
        ASSERT_EQ(home->childCount(), 2);
        EXPECT_EQ(AsPhotoNode(home->child(1))->Photo().FileName, "good.jpg");
        EXPECT_EQ(ReadJpegFile(Folders.ImageDir + "good.jpg").Width(), 8);
        // Drops this pass's window before the next pass opens another.
        Window.reset();
    }
}

// The open dialog offers JPEG files, but a typed name of another format the platform loader
// reads is opened too; formats without a reader keep the design's message.
TEST_F(ImportTest, PicturesOfThePlatformLoaderOpenAndOthersAreNamed) {
    TMainForm& window = Open();
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(QColor(200, 100, 50));
    // QImage saves both formats itself, so the platform loader has a reader for each. The 6x4
    // picture must load with its corner pixel (5,3) still in the fill colour.
    for (const char* format : {"bmp", "ico"}) {
        SCOPED_TRACE(format);
        const QString path = QString::fromStdString((Base / "picture.").string()) + format;
        ASSERT_TRUE(picture.save(path, format));
        Prompts->FileToOpen = path;
        window.A_NewImage->trigger();
        EXPECT_TRUE(Prompts->Errors.isEmpty()) << Prompts->Errors.join('\n').toStdString();
        ASSERT_EQ(window.FWorkBitmap.Width(), 6);
        EXPECT_EQ(window.FWorkBitmap.Pixel(5, 3), Color32(200, 100, 50));
    }

    // The .emf file has an empty body and is refused by its extension alone. The .bmp holds text,
    // so it reaches a reader and fails there.
    const struct {
        const char* Name;
        const char* Content;
        const char* Error;
    } refused[] = {{"drawing.emf", "", "Unknown picture file extension (.emf)"},
                   {"broken.bmp", "BM not really", "Cannot read picture file"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Name);
        // Cleared per case, so that a size of 1 counts only this case's message.
        Prompts->Errors.clear();
        std::ofstream(Base / c.Name) << c.Content;
        Prompts->FileToOpen = QString::fromStdString((Base / c.Name).string());
        window.A_NewImage->trigger();
        ASSERT_EQ(Prompts->Errors.size(), 1);
        EXPECT_TRUE(Prompts->Errors[0].startsWith(c.Error)) << Prompts->Errors[0].toStdString();
        // The 6-wide picture from the bmp and ico loop above must still be the work bitmap after
        // each refused file.
        EXPECT_EQ(window.FWorkBitmap.Width(), 6) << "the image shown stays";
    }
}
