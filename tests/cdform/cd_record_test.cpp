// The CD window and the record of discs: what it writes is recorded, and "Photos not on any
// disc yet" makes the layout of what no disc holds.
#include "cd_job_fixture.h"
#include "disc_record.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace fs = std::filesystem;

namespace {

class TCDRecordTest : public TCDJobTest {
protected:
    void ChooseNotOnDisc() {
        QAction* action = Form->sbAddChoice->menu()->findChild<QAction*>("A_NotOnDisc");
        ASSERT_TRUE(action);
        EXPECT_EQ(action->text(), "Photos not on any disc yet");
        action->trigger();
    }
    // Each layout album's title and photo names.
    std::vector<std::string> Layout() const {
        std::vector<std::string> albums;
        for (const TAlbum* album : Form->LBLayout->Albums()) {
            std::string text = album->Title + ":";
            for (const auto& entry : album->Project.Photos())
                text += " " + entry.Photo->FileName;
            albums.push_back(text);
        }
        return albums;
    }
    TDiscRecord Record() const {
        TDiscRecord record;
        std::string error;
        EXPECT_TRUE(ReadDiscRecord(Albums.Folders.AlbumDir + "Discs.txt", record, error)) << error;
        return record;
    }
};

TEST_F(TCDRecordTest, ThePhotosNotOnAnyDiscYetBecomeTheLayout) {
    Albums.AddAlbum("Holidays", 0, {"a.jpg", "shared.jpg"});
    Albums.AddAlbum("Garden", 1, {"c.jpg", "shared.jpg"});
    Open();
    ChooseNotOnDisc();
    EXPECT_EQ(Layout(),
              (std::vector<std::string>{"Holidays: a.jpg shared.jpg", "Garden: c.jpg shared.jpg"}));
    EXPECT_EQ(Form->LBAlbums->Count(), 0);
    EXPECT_TRUE(Form->btnBurn->isEnabled());

    Write("Backup");
    ASSERT_EQ(Message(), "CD created and verified.");
    TDiscRecord record = Record();
    ASSERT_EQ(record.Discs.size(), 1u);
    EXPECT_EQ(record.Discs[0].VolumeId, "Backup");
    EXPECT_EQ(record.Discs[0].Medium, "ISO image file");
    EXPECT_EQ(record.Discs[0].Photos.size(), 3u);
    ChooseNotOnDisc();
    EXPECT_TRUE(Layout().empty());
    EXPECT_EQ(Message(), "Every photo is on a disc already.");
    EXPECT_EQ(Titles(Form->LBAlbums), (QStringList{"Holidays", "Garden"}));

    // One photo edited, one added: the layout holds those two, each in a part of its album.
    std::string edited = TAlbumFolder::ImageBytes("c.jpg");
    edited[10] ^= 1;
    std::ofstream(Albums.Folders.ImageDir + "c.jpg", std::ios::binary) << edited;
    Albums.AddAlbum("Holidays", 0, {"a.jpg", "shared.jpg", "new.jpg"});
    Form.reset();
    Open();
    ChooseNotOnDisc();
    EXPECT_EQ(Layout(), (std::vector<std::string>{"Holidays: new.jpg", "Garden: c.jpg"}));
    EXPECT_EQ(Form->LBAlbums->Count(), 0);

    // Back out of the layout, a part is its whole album again; chosen again, the parts return.
    Drag(Form->LBLayout, 0, Form->LBAlbums);
    EXPECT_EQ(Form->LBAlbums->AlbumAt(0)->Project.PhotoCount(), 3);
    Form->btnRemoveAllClick();
    EXPECT_EQ(Form->LBAlbums->AlbumAt(1)->Project.PhotoCount(), 2);
    ChooseNotOnDisc();
    EXPECT_EQ(Layout(), (std::vector<std::string>{"Holidays: new.jpg", "Garden: c.jpg"}));

    Write("Backup 2");
    ASSERT_EQ(Message(), "CD created and verified.");
    const std::string disc = Extract(Iso);
    EXPECT_EQ(ReadBytes(disc + "Albums.dat"), Catalogue());
    EXPECT_EQ(std::distance(fs::directory_iterator(disc + "Images"), fs::directory_iterator()), 2);
    ChooseNotOnDisc();
    EXPECT_TRUE(Layout().empty());
    EXPECT_EQ(Record().Discs.size(), 2u);
}

// A test write records nothing; a failed job neither.
TEST_F(TCDRecordTest, OnlyADiscReallyWrittenIsRecorded) {
    Albums.AddAlbum("Holidays", 0, {"a.jpg"});
    Open();
    Form->btnCopyAllClick();
    Prompts.IsoFile = QString::fromStdString(Scratch.Path() + "/missing/out.iso");
    Form->btnBurnClick();
    WaitForJobEnd();
    EXPECT_TRUE(Message().startsWith("Error: "));
    EXPECT_FALSE(fs::exists(Albums.Folders.AlbumDir + "Discs.txt"));
    Write("", true); // an image file is written even so
    EXPECT_EQ(Message(), "Test was successful.");
    EXPECT_EQ(Record().Discs.size(), 1u);
}

} // namespace
