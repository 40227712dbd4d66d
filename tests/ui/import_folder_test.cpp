// "Import Folder...": the pictures of a folder become photos of the selected album or of a new
// album named after the folder, once, with a summary; a cancelled import keeps what it added.
#include "ui_fixture.h"

#include "album_nodes.h"
#include "jpeg_io.h"
#include "test_pictures.h"

namespace fs = std::filesystem;

// Fixture that writes a folder of pictures, split between its top level and a sub-folder, and
// lists the captions of an album item.
class ImportFolderTest : public MainFormTest {
protected:
    // `count` different JPEGs in <base>/Holiday 2024 and a sub-folder of it.
    QString Folder(int count) {
        // Odd indices go into "day 2" and even ones stay at the top, so a count of 3 puts p0 and
        // p2 at the top and p1 below; each seed gives a different picture, and all of them are
        // found only if sub-folders are read.
        const fs::path folder = Base / "Holiday 2024";
        fs::create_directories(folder / "day 2");
        for (int i = 0; i < count; ++i)
            WriteJpegFile(NoisePicture(24, 16, std::uint32_t(i)),
                          (folder / (i % 2 ? "day 2" : "") / ("p" + std::to_string(i) + ".jpg")).string(), 90);
        return QString::fromStdString(folder.string());
    }
    static QStringList Captions(QTreeWidgetItem* album) {
        QStringList captions;
        for (int i = 0; i < album->childCount(); ++i) captions << album->child(i)->text(0);
        return captions;
    }
};

TEST_F(ImportFolderTest, WithNoAlbumSelectedANewAlbumIsNamedAfterTheFolderAndASecondImportAddsNothing) {
    WriteAlbum("a.alb", "Trip", 0, {"Beach"});
    TMainForm& window = Open();
    // FolderToImport is the folder the prompt hands back when the folder browser is asked.
    Prompts->FolderToImport = Folder(3);
    window.ImportFolderClick();

    ASSERT_EQ(window.FAlbumTree->topLevelItemCount(), 2);
    // The new album is added after Trip and titled after the folder's last part, "Holiday 2024".
    QTreeWidgetItem* holiday = window.FAlbumTree->topLevelItem(1);
    EXPECT_EQ(holiday->text(0), "Holiday 2024");
    EXPECT_EQ(Captions(holiday).size(), 3);
    EXPECT_TRUE(holiday->isExpanded());
    EXPECT_TRUE(window.FAlbumsModified);
    // Each imported photo has a thumbnail under the same file name.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(fs::exists(Folders.ThumbDir + AsPhotoNode(holiday->child(i))->Photo().FileName));
    ASSERT_EQ(Prompts->Informations, QStringList{"Import Folder"});
    EXPECT_TRUE(Prompts->InformationTexts[0].startsWith("Pictures from " + Prompts->FolderToImport +
                                                        " into the album \"Holiday 2024\":\n\nAdded: 3\nAlready in albums: 0\nUnreadable: 0"))
        << Prompts->InformationTexts[0].toStdString();

    // Again, into the album now selected: every picture is already there.
    window.ImportFolderClick();
    // The new album stays selected, so the second import goes into it and finds all three pictures
    // already present.
    EXPECT_EQ(Captions(holiday).size(), 3);
    EXPECT_TRUE(Prompts->InformationTexts[1].contains("\n\nAdded: 0\nAlready in albums: 3"))
        << Prompts->InformationTexts[1].toStdString();

    // Saved and read again by a new window: still known, still nothing added.
    window.SaveAlbums();
    // The first window is destroyed before a new one reads the saved files, so the pictures must
    // be recognised from the album files; into Trip, all three count as already in albums.
    Window.reset();
    TMainForm& again = Open();
    Prompts->FolderToImport = QString::fromStdString((Base / "Holiday 2024").string());
    again.SelectNode(again.FAlbumTree->topLevelItem(0));
    again.ImportFolderClick();
    EXPECT_EQ(again.FAlbumTree->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(Prompts->InformationTexts[0].contains("into the album \"Trip\":\n\nAdded: 0\nAlready in albums: 3"));
}

TEST_F(ImportFolderTest, ACancelledImportKeepsThePhotosAddedUntilThenAndTheAlbumsStaySound) {
    WriteAlbum("a.alb", "Trip", 0);
    TMainForm& window = Open();
    window.SelectNode(window.FAlbumTree->topLevelItem(0));
    Prompts->FolderToImport = Folder(5);
    // The import is cancelled at index 2, and the picture being imported then is finished, so
    // three photos and three image files result.
    Prompts->CancelImportAt = 2;
    window.ImportFolderClick();
    QTreeWidgetItem* trip = window.FAlbumTree->topLevelItem(0);
    ASSERT_EQ(trip->childCount(), 3);  // the picture being imported when cancelled is finished
    EXPECT_TRUE(Prompts->InformationTexts[0].contains("cancelled"));
    // Exactly three files in the image folder shows that no extra file was written for the
    // cancelled rest.
    EXPECT_EQ(std::distance(fs::directory_iterator(Folders.ImageDir), fs::directory_iterator()), 3);

    window.SaveAlbums();
    // The saved album must read back with three photos, each with its image file present.
    const auto album = TAlbum::CreateFromFile(Folders.AlbumDir + "a.alb");
    ASSERT_EQ(album->Project.PhotoCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(fs::exists(Folders.ImageDir + album->Project.PhotoAt(i)->FileName));

    // -1 stops the cancelling; the next import skips the three known pictures and adds the
    // remaining two.
    Prompts->CancelImportAt = -1;
    window.ImportFolderClick();
    EXPECT_EQ(trip->childCount(), 5) << "the rest comes with the next import";
}

TEST_F(ImportFolderTest, ACancelledFolderBrowserChangesNothing) {
    TMainForm& window = Open();
    // No folder is given here, so the browser counts as cancelled: only its prompt is asked, no
    // album is made and nothing is marked modified.
    window.ImportFolderClick();
    EXPECT_EQ(Prompts->Asked, QStringList{"Import Folder"});
    EXPECT_EQ(window.FAlbumTree->topLevelItemCount(), 0);
    EXPECT_FALSE(window.FAlbumsModified);
}
