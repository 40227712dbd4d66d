// The CD window's write job: assembling the disc, starting it on the recorder or into an
// image file, its progress, abort and end.
#include "cd_form.h"

#include "cd_form_lists.h"
#include "cd_form_widgets.h"
#include "display_text.h"
#include "recorder_steps.h"
#include "mcdburner.h"
#include "photos_on_disc.h"
#include "scsi_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

const QString kVerifyingText = QStringLiteral("Verifying\u2026");

} // namespace

std::string TCDForm::Title() const {
    return edTitle->text().toStdString();
}

void TCDForm::btnBurnClick() {
    // The end of the last job has not been handled yet, or a set of discs goes on.
    if (FJobRunning || FSpan) return;
    if (!DamagedAlbumsAccepted()) return;
    if (HandOverChosen()) return StartHandOverJob();
    if (LayoutExceedsDisc()) return StartSpanJob();
    if (cxISOFile->isChecked()) return WriteOneImage();
    RunDiscJob(LayoutContent(), VolumeIdFor(Title()));
}

void TCDForm::WriteOneImage() {
    // An image file never replaces what the disc is made from.
    const TDiscContent content = LayoutContent();
    const QString file = FPrompts->SaveIsoFile(this, [&content](const QString& target) {
        return QString::fromStdString(ImageTargetRefusal(target.toStdString(), content));
    });
    if (file.isEmpty()) return;
    FBurner.ISOFileName = file.toStdString();
    RunDiscJob(content, VolumeIdFor(Title()));
}

void TCDForm::RunDiscJob(const TDiscContent& content, const std::string& volumeId) {
    const bool toFile = cxISOFile->isChecked();
    FJobRunning = true;
    SetBusy(true);
    QCoreApplication::processEvents();
    ApplyJobSettings(toFile);
    FBurner.IdVolume = volumeId;
    if (!toFile && !WaitForBlankDisc()) {
        if (FWaitAborted) SetMessage("");  // a cancelled question leaves the message as it was
        RefuseStart();
        return;
    }
    SetMessage("Preparing files for writing...");
    lblMessage->repaint();
    if (!BuildContent(content)) return;
    if (toFile) StartFileJob();
    else StartRecorderJob();
}

// Albums read damaged go onto the disc with the photos that could be read: the user hears of
// it before anything is written, and may stop there.
bool TCDForm::DamagedAlbumsAccepted() {
    const std::vector<std::string> lines = DamagedAlbumsReport(LayoutContent().Albums);
    if (lines.empty()) return true;
    QString text;
    for (const std::string& line : lines) text += ToDisplay(line) + "\n";
    return FPrompts->AskOkCancel(this, "Damaged Albums", text + "\nClick OK to write the photos that could be read.");
}

void TCDForm::ApplyJobSettings(bool toFile) {
    const TPrefs prefs;
    // A test write records nothing to read back; an image file is always really written.
    FBurner.Verify = cxVerify->isChecked() && (toFile || !cxTestBurn->isChecked());
    if (toFile) return;
    SelectRecorder(FBurner, prefs.CDWriter);
    ApplyDriveJobSettings(FBurner, cxTestBurn->isChecked());
}

// The drive is asked on a thread of its own, so the window paints meanwhile; "&Abort Write"
// ends the wait, so that a user without a disc is never stuck.
bool TCDForm::WaitForBlankDisc() {
    FWaitAborted = false;
    SetMessage("Waiting for CD to be ready...");
    btnAbort->show();
    const bool ready = WaitAside([this] { return FBurner.WaitReady(10000, 5000); });
    btnAbort->hide();
    if (!ready && !FWaitAborted) {
        if (!FPrompts->AskOkCancel(this, "Insert Blank CD",
                                   "Make sure a blank CD-R is in the CD-R/RW drive.\nClick Ok to write")) {
            ShowDriveWait(0);  // the wait is over: a line about it gives way to the message
            return false;
        }
        btnAbort->show();
        while (!FWaitAborted && !WaitAside([this] { return FBurner.TestUnitReady(5000); }))
            ProcessEventsFor(kDriveWaitMs);
        btnAbort->hide();
    }
    if (FWaitAborted) FBurner.ResumeDriveWaits();  // the abort ended the waits for the drive
    return !FWaitAborted;
}

TDiscContent TCDForm::LayoutContent() const {
    TDiscContent content;
    for (const TAlbum* album : LBLayout->Albums()) content.Albums.push_back(album);
    content.AlbumDir = FFolders.AlbumDir;
    content.ImageDir = FFolders.ImageDir;
    content.ThumbDir = FFolders.ThumbDir;
    content.Title = Title();
    content.ViewerPath = ViewerPath;
    content.WebPages = FWebPages;
    return content;
}

bool TCDForm::BuildContent(const TDiscContent& content) {
    FJobContent = content;
    std::string error;
    if (!FTemp.Create()) error = "Can't create a folder in " + TDiscTempFiles::SystemTempFolder();
    else if (BuildDiscContent(FBurner, FJobContent, FTemp, error)) return true;
    SetMessage(QString::fromStdString("Error: " + error));
    EndDiscJob(FBurner, FTemp);
    RefuseStart();
    return false;
}

void TCDForm::StartFileJob() {
    FJobMedium = kImageFileMedium;
    FBurner.PrepareImage(true);
    FProgress->setMaximum(static_cast<int>(std::max<int64_t>(FBurner.ImageBlocks(), 1)));
    FProgress->setValue(0);
    btnAbort->show();
    SetMessage(QString::fromStdString("Creating " + FBurner.ISOFileName));
    FTimer->start();
    FBurner.WriteISOFile(FBurner.ISOFileName);
}

void TCDForm::StartRecorderJob() {
    // The disc is measured beside the window's thread: the drive may take its time.
    bool fits = false;
    bool testRefused = false;
    WaitAside([&] {
        FBurner.PrepareImage(false);
        fits = ImageFitsOnDisc(FBurner);
        testRefused = fits && TestWriteRefused(FBurner);
        return true;
    });
    if (!fits) {
        FPrompts->ShowMessage(this, "Layout Error", kNotEnoughSpaceText);
        SetMessage("");
        EndDiscJob(FBurner, FTemp);
        RefuseStart();
        return;
    }
    if (testRefused) {
        SetMessage(kNoTestWriteText);
        EndDiscJob(FBurner, FTemp);
        RefuseStart();
        return;
    }
    FFinalizing = false;
    FJobMedium = DiscTypeName(TSCSIDevice::CurrentDiscType);
    FProgress->setMaximum(static_cast<int>(std::max<int64_t>(FBurner.ImageBlocks(), 1)));
    FProgress->setValue(0);
    btnAbort->show();
    SetMessage("Writing the CD");
    FTimer->start();
    FBurner.BurnCD();  // a producer failure is reported through OnWriteDone
}

// A start refused before any recording: back to editing.
void TCDForm::RefuseStart() {
    FSpan.reset();  // the rest of a set of discs too
    FJobRunning = false;
    SetBusy(false);
}

void TCDForm::SetBusy(bool busy) {
    btnBurn->setEnabled(!busy && LBLayout->Count() > 0);
    btnClose->setEnabled(!busy);
    if (busy == FBusyCursor) return;
    FBusyCursor = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void TCDForm::OnAddFile(const std::string& longFileName) {
    SetMessage(QString::fromStdString(AddingFileMessage(longFileName)));
    QCoreApplication::processEvents();
}

void TCDForm::FTimerTimer() {
    // Reading back runs the bar a second time, over the same blocks.
    const bool verifying = FHandOver ? FHandOver->Verifying() : FBurner.Verifying();
    if (verifying && lblMessage->text() != kVerifyingText) SetMessage(kVerifyingText);
    const int64_t bytes = FHandOver ? (verifying ? FHandOver->BytesVerified() : FHandOver->BytesWritten())
                                    : (verifying ? FBurner.BytesVerified() : FBurner.BytesWritten());
    FProgress->setValue(static_cast<int>(std::min<int64_t>(bytes / 2048, FProgress->maximum())));
    FProgress->repaint();
}

void TCDForm::btnAbortClick() {
    if (FFinalizing && FJobRunning &&
        !FPrompts->AskOkCancel(this, "Abort Write", QString(kAbortWhileFinalizingText) + "\nAbort anyway?"))
        return;
    FWaitAborted = true;
    btnAbort->hide();
    if (FHandOver) return FHandOver->Abort();  // its end enables the buttons
    if (!FJobRunning) return;
    if (!FTimer->isActive()) return FBurner.CancelDriveWaits();  // only the wait for a disc was running
    FBurner.AbortWrite();
    // "&Write CD" follows when the aborted job has ended, so that two jobs never overlap.
    btnClose->setEnabled(true);
}

void TCDForm::WriteDone(const std::string& error) {
    // The recording thread and its producer let go of the disc tree before it is emptied.
    FBurner.WaitForJob();
    std::vector<std::string> leftOut = LeftOutReport(FBurner.LeftOutFiles());
    FTemp.Delete();
    FTimer->stop();
    FTimerTimer();
    EndDriveJob(FBurner);
    // A test write records nothing; "Test Write" leaves an image file as real as ever.
    const bool written = TrimBlanks(error).empty() && (FJobMedium == kImageFileMedium || !cxTestBurn->isChecked());
    const std::string recordError = written ? RecordWrittenJob() : std::string();
    QApplication::beep();
    FBurner.ClearTree();
    FProgress->setValue(0);
    FProgress->setMaximum(std::max(Capacity, 1));  // editing shows the disc's share again
    btnAbort->hide();
    FJobRunning = false;
    FFinalizing = false;
    SetBusy(false);
    // Blanks alone are no error; a real error text is shown as the job gave it.
    const std::string outcome = !TrimBlanks(error).empty() ? "Error: " + error
                                : cxTestBurn->isChecked() ? "Test was successful."
                                : FBurner.Verified()      ? "CD created and verified."
                                                          : "CD created.";
    SetMessage(QString::fromStdString(outcome));
    if (!leftOut.empty()) ShowLeftOut(outcome, leftOut);
    if (!recordError.empty()) FPrompts->ShowMessage(this, windowTitle(), QString::fromStdString(outcome + "\n\n" + recordError));
    if (FSpan) ContinueSpan(written);
}

// The outcome, then how many files were left off the disc, then which and why.
void TCDForm::ShowLeftOut(const std::string& outcome, std::vector<std::string> lines) {
    std::string text = outcome + "\n\n" + lines.back();
    lines.pop_back();
    for (const std::string& line : lines) text += "\n" + line;
    FPrompts->ShowMessage(this, windowTitle(), QString::fromStdString(text));
}

// Closing the window while an aborted job is still ending: wait for that end and handle it.
void TCDForm::FinishPendingJob() {
    FinishHandOver();
    if (!FJobRunning) return;
    FBurner.AbortWrite();
    FBurner.WaitForJob();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
