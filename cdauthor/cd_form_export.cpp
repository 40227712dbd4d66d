// The CD window's jobs without a disc: the albums written into a folder (a USB stick) or a
// zip file, with the progress, Abort and end of a disc job.
#include "cd_form.h"

#include "cd_form_widgets.h"
#include "export_targets.h"
#include "scsi_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <vector>

// Beside "Create ISO File": the targets that need no disc. One target at a time; without
// drive access "Create ISO File" stays checked and disabled, and these two go before it.
void TCDForm::AddHandOverTargets(QGridLayout* options) {
    cxFolder = new QCheckBox("Folder or USB stick\u2026");
    cxFolder->setObjectName("cxFolder");
    SetCDHint(cxFolder, "Write the albums into a folder or onto a USB stick");
    cxZipFile = new QCheckBox("Zip file\u2026");
    cxZipFile->setObjectName("cxZipFile");
    SetCDHint(cxZipFile, "Write the albums into a zip file to send");
    options->addWidget(cxFolder, 0, 2);
    options->addWidget(cxZipFile, 1, 2);
    auto exclusive = [this](QCheckBox* box, std::vector<QCheckBox*> others) {
        connect(box, &QCheckBox::toggled, this, [others](bool checked) {
            if (!checked) return;
            for (QCheckBox* other : others)
                if (other->isEnabled()) other->setChecked(false);
        });
    };
    exclusive(cxFolder, {cxZipFile, cxISOFile});
    exclusive(cxZipFile, {cxFolder, cxISOFile});
    exclusive(cxISOFile, {cxFolder, cxZipFile});
}

bool TCDForm::HandOverChosen() const {
    return cxFolder->isChecked() || cxZipFile->isChecked();
}

void TCDForm::StartHandOverJob() {
    const TExportKind kind = cxZipFile->isChecked() ? ekZip : ekFolder;
    const TDiscContent content = LayoutContent();
    const QString place =
        kind == ekFolder
            ? FPrompts->ChooseExportPlace(this)
            : FPrompts->SaveZipFile(this, [&content](const QString& target) {
                  return QString::fromStdString(ImageTargetRefusal(target.toStdString(), content));
              });
    if (place.isEmpty()) return;
    FJobRunning = true;
    SetBusy(true);
    SetMessage("Preparing files for writing...");
    lblMessage->repaint();
    if (!BuildContent(content)) return;
    FHandOver = MakeExportJob(kind, place.toStdString(), Title());
    const TTreeListing listing = ListTree();
    if (const std::string refusal = ExportRefusal(kind, *FHandOver, listing, content);
        !refusal.empty()) {
        FHandOver.reset();
        SetMessage("");
        EndDiscJob(FBurner, FTemp);
        RefuseStart();
        FPrompts->ShowMessage(this, windowTitle(), QString::fromStdString(refusal));
        return;
    }
    FHandOver->Verify = cxVerify->isChecked();
    FHandOver->OnWriteDone = [this](const std::string& error) {
        QMetaObject::invokeMethod(
            this, [this, error] { HandOverDone(error); }, Qt::QueuedConnection);
    };
    FProgress->setMaximum(static_cast<int>(std::max<int64_t>(listing.Bytes / 2048, 1)));
    FProgress->setValue(0);
    btnAbort->show();
    SetMessage(QString::fromStdString("Writing " + FHandOver->Destination()));
    FTimer->start();
    FHandOver->Start(listing);
}

void TCDForm::HandOverDone(const std::string& error) {
    if (!FHandOver) return;
    FHandOver->WaitForJob();
    const std::string destination = FHandOver->Destination();
    FHandOver.reset();
    std::vector<std::string> leftOut = LeftOutReport(FBurner.LeftOutFiles());
    FTimer->stop();
    EndDiscJob(FBurner, FTemp);
    QApplication::beep();
    FProgress->setValue(0);
    FProgress->setMaximum(std::max(Capacity, 1));
    btnAbort->hide();
    FJobRunning = false;
    SetBusy(false);
    const std::string outcome =
        !TrimBlanks(error).empty() ? "Error: " + error : ExportDoneMessage(destination);
    SetMessage(QString::fromStdString(outcome));
    if (!leftOut.empty()) ShowLeftOut(outcome, leftOut);
}

// Closing the window while a job without a disc ends: it is stopped and its end handled here.
void TCDForm::FinishHandOver() {
    if (!FHandOver) return;
    FHandOver->Abort();
    FHandOver->WaitForJob();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}
