// The CD window and a layout larger than the disc: the plan shown before anything is written,
// then one image file after another, each a complete disc of the set.
#include "cd_job_fixture.h"
#include "disc_record.h"

#include <QPushButton>

namespace fs = std::filesystem;

namespace {

class TCDSpanTest : public TCDJobTest {
protected:
    std::string Set = Scratch.Path() + "/set.iso";

    void SetUp() override {
        TCDJobTest::SetUp();
        // Five albums of ten photos and one of sixty, larger than a disc of 1 MB: some two and
        // a half discs.
        for (int a = 0; a < 5; ++a)
            Albums.AddAlbum("Album " + std::to_string(a), a,
                            TAlbumFolder::NumberedPhotos("a" + std::to_string(a) + "p", 10));
        Albums.AddAlbum("Big", 5, TAlbumFolder::NumberedPhotos("big", 60));
        Prompts.CDSize = 1;
    }

    std::string Image(int n) const { return Scratch.Path() + "/set-" + std::to_string(n) + ".iso"; }

    // Waits until the set has ended, well or not.
    void WaitForSetEnd() {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return !Form->JobRunning() &&
                       (Message().endsWith("discs created.") || Message().contains("Error"));
            },
            HangGuardMs))
            << Message().toStdString();
    }
};

TEST_F(TCDSpanTest, TheLayoutIsWrittenToTheDiscsOfThePlanShownFirst) {
    Open();
    Form->btnCopyAllClick();
    Prompts.SpanAnswers = {TCDPrompts::scWriteSet};
    Prompts.IsoFile = QString::fromStdString(Set);
    Form->btnBurnClick();
    WaitForSetEnd();
    int count = 0;
    while (fs::exists(Image(count + 1)))
        ++count;
    ASSERT_GE(count, 3);
    EXPECT_EQ(Message(), QString("%1 discs created.").arg(count));
    ASSERT_EQ(Prompts.Asked, (QStringList{"Set CD-R Size", "Write Several Discs", "Save"}));
    ASSERT_EQ(Prompts.Texts.size(), 1); // the size dialog and the save dialog have none
    const QString plan = Prompts.Texts[0];
    EXPECT_TRUE(Prompts.SpanOneImageOffered) << "an image file may be larger than the disc";
    EXPECT_TRUE(plan.startsWith(
        QString(
            "The albums do not fit on one disc. They can be written to %1 discs:\n\nDisc 1 of %1: ")
            .arg(count)))
        << plan.toStdString();
    EXPECT_TRUE(plan.contains("Big (1 of ")) << plan.toStdString();

    std::set<std::string> photos;
    for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE(n);
        EXPECT_LE(static_cast<int64_t>(fs::file_size(Image(n))), 512 * 2048);
        const std::string of = std::to_string(n) + " of " + std::to_string(count);
        EXPECT_NE(
            RunCommand("isoinfo -d -i " + Quote(Image(n))).Output.find("Volume id: Fotolark " + of),
            std::string::npos);
        const std::string disc = Extract(Image(n));
        EXPECT_EQ(ReadBytes(disc + "Diorama.exe"), "MZ stand-in viewer");
        EXPECT_NE(ReadBytes(disc + "index.html").find("<p class=\"disc\">Disc " + of + "</p>"),
                  std::string::npos);
        for (const auto& file : fs::directory_iterator(disc + "Images")) {
            const std::string name = file.path().filename().string();
            EXPECT_EQ(ReadBytes(file.path().string()), TAlbumFolder::ImageBytes(name));
            EXPECT_TRUE(photos.insert(name).second) << name << " on two discs";
        }
    }
    EXPECT_EQ(photos.size(), 5u * 10 + 60);
    TDiscRecord record;
    std::string error;
    ASSERT_TRUE(ReadDiscRecord(Albums.Folders.AlbumDir + "Discs.txt", record, error));
    EXPECT_EQ(record.Discs.size(), static_cast<size_t>(count));
    ExpectJobEndedCleanly();
    EXPECT_EQ(Form->LBLayout->Count(), 6) << "the layout stays as it was";
}

TEST_F(TCDSpanTest, CancellingThePlanWritesNothingAndOneImageStaysPossible) {
    Open();
    Form->btnCopyAllClick();
    Prompts.IsoFile = QString::fromStdString(Set);
    Form->btnBurnClick(); // the plan is answered with Cancel
    EXPECT_EQ(Prompts.Asked.back(), "Write Several Discs");
    EXPECT_FALSE(fs::exists(Image(1)));
    EXPECT_FALSE(Form->JobRunning());
    EXPECT_TRUE(Form->btnBurn->isEnabled());
    EXPECT_EQ(Message(), "");

    Prompts.SpanAnswers = {TCDPrompts::scOneImage};
    Form->btnBurnClick();
    WaitForJobEnd();
    EXPECT_EQ(Message(), "CD created and verified.");
    EXPECT_GT(static_cast<int64_t>(fs::file_size(Set)), 512 * 2048) << "one image, larger than the disc";
    EXPECT_FALSE(fs::exists(Image(1)));
}

// "Abort Write" on the second disc (written into a pipe that nobody drains yet, so that it is
// certainly still being written): the first stays complete, the set ends there.
TEST_F(TCDSpanTest, AnAbortEndsTheSetAndLeavesTheDiscsBeforeComplete) {
    ASSERT_EQ(mkfifo(Image(2).c_str(), 0600), 0);
    const int reader = open(Image(2).c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Open();
    Form->btnCopyAllClick();
    Prompts.SpanAnswers = {TCDPrompts::scWriteSet};
    Prompts.IsoFile = QString::fromStdString(Set);
    Form->btnBurnClick();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return Message() == QString::fromStdString("Creating " + Image(2)); },
        HangGuardMs))
        << Message().toStdString();
    Form->btnAbort->click();
    std::vector<char> sink(65536);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            while (read(reader, sink.data(), sink.size()) > 0) {
            }
            return !Form->JobRunning() && Message().startsWith("Error");
        },
        HangGuardMs));
    close(reader);
    EXPECT_TRUE(Message().startsWith("Error: OPERATION ABORTED BY USER (disc 2 of "))
        << Message().toStdString();
    EXPECT_NE(ReadBytes(Extract(Image(1)) + "index.html").find("Disc 1 of "), std::string::npos)
        << "disc 1 is whole";
    EXPECT_FALSE(fs::exists(Image(3)));
    ExpectJobEndedCleanly();
}

} // namespace
