// Another picture taking the place of the current image: changes are offered for saving first,
// and the picture taken in counts as unchanged.
#include "ui_fixture.h"

#include "album_nodes.h"
#include "jpeg_io.h"

#include <fstream>
#include <functional>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

class ReplaceImageTest : public MainFormTest {
protected:
    // A picture on the desktop, written at a quality other than the setting's.
    std::string Picture(const std::string& name, int width) {
        const fs::path folder = Base / "desktop";
        fs::create_directories(folder);
        TBitmap32 picture(width, 8);
        picture.Clear(Color32(10, 20, 30));
        WriteJpegFile(picture, (folder / name).string(), 50);
        return (folder / name).string();
    }
    // An album "Trip" and a picture opened from a file, turned once: 8 x 12 and modified.
    TMainForm& OpenWithTurnedPicture() {
        WriteAlbum("a.alb", "Trip", 0);
        TMainForm& window = Open();
        window.LoadImageFile(Picture("turned.jpg", 12), true);
        window.A_RotateR->trigger();
        return window;
    }
    QTreeWidgetItem* Trip() const { return Window->FAlbumTree->topLevelItem(0); }
};

// Each way a picture comes in, with each answer to "Image Changed": Yes adds the turned picture
// to the chosen album first, No lets it go, Cancel keeps it and takes nothing in.
TEST_F(ReplaceImageTest, AModifiedImageIsOfferedForSavingBeforeItIsReplaced) {
    using TBringIn = std::function<void(TMainForm&, TScriptedPrompts&, const std::string&)>;
    const struct {
        const char* name;
        TBringIn bringIn;
        bool addsDropped;  // a drop on the tree adds the picture at once
    } ways[] = {
        {"open dialog", [](TMainForm& w, TScriptedPrompts& p, const std::string& f) {
             p.FileToOpen = QString::fromStdString(f);
             w.A_NewImage->trigger();
         }, false},
        {"drop on the view", [](TMainForm& w, TScriptedPrompts&, const std::string& f) {
             w.FImgViewDropDrop({QString::fromStdString(f)});
         }, false},
        {"drop on the tree", [](TMainForm& w, TScriptedPrompts& p, const std::string& f) {
             p.Captions.push_back("Dropped");
             w.FTreeDropDrop({QString::fromStdString(f)}, nullptr);
         }, true},
    };
    for (const auto& way : ways)
        for (const int answer : {mrYes, mrNo, mrCancel}) {
            SCOPED_TRACE(std::string(way.name) + ", answer " + std::to_string(answer));
            TMainForm& window = OpenWithTurnedPicture();
            Prompts->Answers = {answer};
            Prompts->Albums = {"Trip"};
            Prompts->Captions = {"Turned"};
            way.bringIn(window, *Prompts, Picture("next.jpg", 20));

            EXPECT_TRUE(Prompts->Errors.isEmpty()) << Prompts->Errors.join('\n').toStdString();
            Prompts->Asked.removeAll("Open");
            ASSERT_FALSE(Prompts->Asked.isEmpty());
            EXPECT_EQ(Prompts->Asked.first(), "Image Changed") << "asked before anything is saved or added";
            EXPECT_EQ(Prompts->Asked.count("Image Changed"), 1);
            const bool saved = answer == mrYes;
            const bool takenIn = answer != mrCancel;
            ASSERT_EQ(Trip()->childCount(), int(saved) + int(takenIn && way.addsDropped));
            if (saved) {
                EXPECT_EQ(Trip()->child(0)->text(0), "Turned");
                EXPECT_EQ(ReadJpegFile(Folders.ImageDir + "turned.jpg").Width(), 8);
            }
            if (takenIn && !way.addsDropped) {
                EXPECT_EQ(window.FWorkBitmap.Width(), 20);
                EXPECT_EQ(window.FImageFile, (Base / "desktop/next.jpg").string());
                EXPECT_FALSE(window.FModified);
            }
            if (!takenIn) {
                EXPECT_EQ(window.FWorkBitmap.Width(), 8) << "the turned picture stays";
                EXPECT_TRUE(window.FModified);
                EXPECT_FALSE(fs::exists(Folders.ImageDir + "next.jpg"));
            }
            Window.reset();
            fs::remove_all(Folders.ImageDir);
            fs::remove_all(Folders.ThumbDir);
            CreateStorageFolders(Folders);
        }
}

// Breaking off the save (no album chosen) keeps the image as Cancel does.
TEST_F(ReplaceImageTest, ASaveBrokenOffKeepsTheModifiedImage) {
    TMainForm& window = OpenWithTurnedPicture();
    Prompts->Answers = {mrYes};
    Prompts->FileToOpen = QString::fromStdString(Picture("next.jpg", 20));
    window.A_NewImage->trigger();
    EXPECT_EQ(Prompts->Asked, (QStringList{"Open", "Image Changed", "Add Photo to Album"}));
    EXPECT_EQ(window.FWorkBitmap.Width(), 8);
    EXPECT_TRUE(window.FModified);
}

// After the turned picture was let go, the unchanged picture opened next is added as its own
// file, byte for byte, not encoded again.
TEST_F(ReplaceImageTest, AnOpenedPictureIsUnchangedAndAddedAsItsFile) {
    TMainForm& window = OpenWithTurnedPicture();
    const std::string next = Picture("next.jpg", 20);
    Prompts->Answers = {mrNo};
    Prompts->FileToOpen = QString::fromStdString(next);
    window.A_NewImage->trigger();
    EXPECT_FALSE(window.FModified);
    EXPECT_FALSE(window.A_SaveImage->isEnabled());

    Prompts->Albums = {"Trip"};
    Prompts->Captions = {"Next"};
    window.CommitImage(true);
    ASSERT_EQ(Trip()->childCount(), 1);
    EXPECT_EQ(AsPhotoNode(Trip()->child(0))->Photo().FileName, "next.jpg");
    EXPECT_EQ(Bytes(Folders.ImageDir + "next.jpg"), Bytes(next));
}

// A scan that is in no album yet is new: it is offered for saving as a modified image is.
TEST_F(ReplaceImageTest, AScanNotYetInAnAlbumIsOfferedToo) {
    WriteAlbum("a.alb", "Trip", 0);
    TMainForm& window = Open();
    ShowImage(window, 5, 5);
    window.FImageSource = isNew;
    window.FImgViewDropDrop({QString::fromStdString(Picture("next.jpg", 20))});
    EXPECT_EQ(Prompts->Asked, QStringList{"Image Changed"});
    EXPECT_EQ(window.FWorkBitmap.Width(), 5);
}
