// The CD window's targets without a disc: a folder or USB stick, and a zip file.
#include "cd_job_fixture.h"
#include "export_target_dialog.h"

#include <QDialogButtonBox>
#include <QListWidget>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// Each test starts with two albums that share "shared.jpg", the window open with both albums
// copied and the title "Summer 2004", and an empty folder under the scratch path that stands in
// for the stick.
class TCDHandOverTest : public TCDJobTest {
protected:
    std::string Place = Scratch.Path() + "/stick";

    void SetUp() override {
        TCDJobTest::SetUp();
        fs::create_directories(Place);
        Albums.AddAlbum("Holidays", 0, {"a.jpg", "shared.jpg"});
        Albums.AddAlbum("Garden", 1, {"c.jpg", "shared.jpg"});
        Open();
        Form->btnCopyAllClick();
        Form->edTitle->setText("Summer 2004");
    }
    // The tree of the image file the window writes for the same layout.
    std::map<std::string, std::string> DiscTree() {
        // The targets exclude one another, so both disc-less targets are unchecked first;
        // otherwise the folder or zip would take the job instead of the image file.
        Form->cxFolder->setChecked(false);
        Form->cxZipFile->setChecked(false);
        EXPECT_TRUE(Form->cxISOFile->isChecked())
            << "without drive access the image file is the target left";
        Write("Summer 2004");
        EXPECT_EQ(Message(), "CD created and verified.");
        // The reference tree is read back from the image written for this layout, so folder and
        // zip are compared with what the disc would carry.
        return ExportedTree(Extract(Iso));
    }
};

// With drive access; without it "Create ISO File" stays checked and disabled, and a target
// without a disc goes before it (the other tests).
TEST_F(TCDHandOverTest, OneTargetAtATime) {
    // This enables the image-file box the way drive access would. Each check below unchecks the
    // target that was checked before, in all three orders.
    Form->cxISOFile->setEnabled(true);
    Form->cxISOFile->setChecked(true);
    Form->cxFolder->setChecked(true);
    EXPECT_FALSE(Form->cxISOFile->isChecked());
    Form->cxZipFile->setChecked(true);
    EXPECT_FALSE(Form->cxFolder->isChecked());
    Form->cxISOFile->setChecked(true);
    EXPECT_FALSE(Form->cxZipFile->isChecked());
    EXPECT_EQ(Form->cxFolder->text(), QString("Folder or USB stick\u2026"));
    EXPECT_EQ(Form->cxZipFile->text(), QString("Zip file\u2026"));
}

TEST_F(TCDHandOverTest, TheFolderHoldsTheDiscsTree) {
    Form->cxFolder->setChecked(true);
    Prompts.ExportPlace = QString::fromStdString(Place);
    Form->btnBurnClick();
    WaitForJobEnd();
    // The folder is made inside the chosen place and named after the disc title.
    const std::string folder = Place + "/Summer 2004";
    EXPECT_EQ(Message().toStdString(), "Albums written to " + folder + ".");
    ExpectJobEndedCleanly();
    EXPECT_EQ(ExportedTree(folder), DiscTree());
}

TEST_F(TCDHandOverTest, TheZipHoldsTheDiscsTree) {
    Form->cxZipFile->setChecked(true);
    const std::string zip = Place + "/albums.zip";
    Prompts.ZipFile = QString::fromStdString(zip);
    Form->btnBurnClick();
    WaitForJobEnd();
    EXPECT_EQ(Message().toStdString(), "Albums written to " + zip + ".");
    ExpectJobEndedCleanly();
    // The zip is unpacked in a separate scratch folder, so its tree cannot mix with the stick
    // folder it was written to.
    EXPECT_EQ(ZipTree(zip, Scratch.Path() + "/unzipped"), DiscTree());
}

TEST_F(TCDHandOverTest, RefusedTargetsChangeNothing) {
    Form->cxFolder->setChecked(true);
    Form->btnBurnClick(); // the place dialog cancelled
    EXPECT_EQ(Prompts.Asked.last(), "Folder or USB Stick");
    // With no place chosen no job starts, and the stick folder stays empty.
    EXPECT_FALSE(Form->JobRunning());
    EXPECT_TRUE(fs::is_empty(Place));

    // A folder of the title's name holding a file of its own is refused, and the file is left as
    // it was.
    Scratch.Write("stick/Summer 2004/letter.txt", "mine");
    Prompts.ExportPlace = QString::fromStdString(Place);
    Form->btnBurnClick();
    EXPECT_NE(Prompts.Texts.last().indexOf("already exists and was not written by Fotolark"), -1)
        << Prompts.Texts.last().toStdString();
    EXPECT_EQ(ExportedTree(Place),
              (std::map<std::string, std::string>{{"Summer 2004/letter.txt", "mine"}}));
    ExpectJobEndedCleanly();

    Form->cxZipFile->setChecked(true);
    // A source photo chosen as the zip file gives exactly one error, starts no job and leaves the
    // photo's bytes unchanged.
    Prompts.ZipFile = QString::fromStdString(Albums.Folders.ImageDir + "a.jpg");
    Form->btnBurnClick();
    EXPECT_EQ(Prompts.Errors.size(), 1);
    EXPECT_EQ(ReadBytes(Albums.Folders.ImageDir + "a.jpg"), TAlbumFolder::ImageBytes("a.jpg"));
    EXPECT_FALSE(Form->JobRunning());
}

TEST(ExportTargetDialogTest, DrivesAndAFolderOfTheUsersChoice) {
    // With no drives listed there is no place, and OK stays disabled until a folder is added.
    TExportTargetDialog empty({});
    EXPECT_EQ(empty.windowTitle(), "Folder or USB Stick");
    EXPECT_EQ(empty.Place(), "");
    EXPECT_FALSE(empty.FButtons->button(QDialogButtonBox::Ok)->isEnabled());
    empty.AddFolder("/home/me/Shared");
    EXPECT_EQ(empty.Place(), "/home/me/Shared");
    EXPECT_TRUE(empty.FButtons->button(QDialogButtonBox::Ok)->isEnabled());

    // The third field is free bytes: 3200000000 is shown as "3.2 GB free". The first drive is
    // selected at the start.
    TExportTargetDialog dialog(
        {{"/media/me/STICK", "STICK", 3200000000}, {"/media/me/CARD", "CARD", 0}});
    ASSERT_EQ(dialog.lbDrives->count(), 2);
    EXPECT_EQ(dialog.lbDrives->item(0)->text(), "STICK (/media/me/STICK), 3.2 GB free");
    EXPECT_EQ(dialog.Place(), "/media/me/STICK");
    dialog.lbDrives->setCurrentRow(1);
    EXPECT_EQ(dialog.Place(), "/media/me/CARD");
}

} // namespace
