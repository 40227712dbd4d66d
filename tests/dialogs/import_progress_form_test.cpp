// The "Import Folder" progress dialog over an import that the test steps through: its texts,
// the count it follows, the photos it hands over, and a cancel that waits for the picture in
// hand.
#include "import_progress_form.h"

#include "hang_guard.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <future>

// The import job runs away from the GUI thread. While the test waits with qWaitFor, the job
// reports progress, delivers one photo and then spins until it sees the cancel.
TEST(ImportProgressFormTest, FollowsTheImportHandsOverPhotosAndCancelsAfterThePictureInHand) {
    std::vector<std::string> taken;
    // Collects the name of each photo the form hands over.
    TImportProgressForm form(nullptr, "/home/user/Phone", [&](std::unique_ptr<TPhoto> photo) {
        taken.push_back(photo->FileName);
    });
    EXPECT_EQ(form.windowTitle(), "Import Folder");
    EXPECT_EQ(form.lblFolder->text(), "From /home/user/Phone");
    EXPECT_EQ(form.lblCount->text(), "Looking for pictures...");
    EXPECT_EQ(form.btnCancel->text(), "&Cancel");

    std::promise<void> cancelSeen;
    form.Start([&](TImportControl& control) {
        control.Report(1, 4, "/home/user/Phone/b.jpg");
        auto photo = std::make_unique<TPhoto>();
        photo->FileName = "a.jpg";
        control.Deliver(std::move(photo));
        while (!control.Cancelled()) std::this_thread::yield();  // the picture in hand
        cancelSeen.set_value();
        TImportSummary summary;
        summary.Added = {"/home/user/Phone/a.jpg"};
        summary.Cancelled = true;
        return summary;
    });
    // Report(1, 4, path) is shown as the count text, the bar's value and maximum, and the file
    // label.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.lblCount->text() == "Imported 1 of 4 pictures"; }, HangGuardMs));
    EXPECT_EQ(form.pbImport->value(), 1);
    EXPECT_EQ(form.pbImport->maximum(), 4);
    EXPECT_EQ(form.lblFile->text(), "/home/user/Phone/b.jpg");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !taken.empty(); }, HangGuardMs));
    EXPECT_EQ(taken, std::vector<std::string>{"a.jpg"});

    // The click disables the button and changes the text at once, but the dialog is accepted only
    // after the job returns its summary.
    form.btnCancel->click();
    EXPECT_FALSE(form.btnCancel->isEnabled());
    EXPECT_EQ(form.lblCount->text(), "Cancelling after this picture...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.result() == QDialog::Accepted; }, HangGuardMs));
    // Waits until the job has seen the cancel before the summary is read.
    cancelSeen.get_future().get();
    EXPECT_TRUE(form.Summary().Cancelled);
    EXPECT_EQ(form.Summary().Added.size(), 1u);
}
