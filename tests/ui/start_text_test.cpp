// The start text over the empty view: there while there is no album and no image, its links
// run the ways in, and it goes as soon as there is an album or an image.
#include "ui_fixture.h"

#include "jpeg_io.h"

#include <QLabel>

namespace fs = std::filesystem;

TEST_F(MainFormTest, TheStartTextShowsTheWaysInUntilThereIsAnAlbumOrAnImage) {
    TMainForm& window = Open();
    ASSERT_TRUE(window.lblStartText);
    EXPECT_FALSE(window.lblStartText->isHidden());
    for (const char* way : {"Import Folder...", "Open Image...", "drop a picture here"})
        EXPECT_TRUE(window.lblStartText->text().contains(way)) << way;

    emit window.lblStartText->linkActivated("folder");
    emit window.lblStartText->linkActivated("open");
    EXPECT_EQ(Prompts->Asked, (QStringList{"Import Folder", "Open"})) << "both cancelled";
    EXPECT_FALSE(window.lblStartText->isHidden());

    TBitmap32 picture(12, 8);
    picture.Clear(Color32(10, 20, 30));
    WriteJpegFile(picture, (Base / "one.jpg").string(), 90);
    Prompts->FileToOpen = QString::fromStdString((Base / "one.jpg").string());
    window.tbNewImageClick();
    EXPECT_TRUE(window.lblStartText->isHidden()) << "an image is shown";
    window.tbDiscardClick();
    EXPECT_FALSE(window.lblStartText->isHidden()) << "the view is empty again";

    window.A_NewAlbumExecute();
    EXPECT_TRUE(window.lblStartText->isHidden()) << "an album exists";
}

TEST_F(MainFormTest, TheStartTextIsNotShownWhenThereAreAlbums) {
    WriteAlbum("a.alb", "Trip", 0);
    TMainForm& window = Open();
    EXPECT_TRUE(window.lblStartText->isHidden());
}
