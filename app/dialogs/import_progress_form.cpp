/*
 * A modal progress dialog for an import. A worker thread runs the work with the shared
 * TImportControl, while a 50 ms timer on the window's thread reads its state, passes finished
 * photos to FTake, and, once FDone is set, joins the worker and accepts. Cancel only asks the
 * control to stop, and the dialog stays until the worker ends. Execute ties Start, exec and
 * Summary together in that order.
 */
#include "import_progress_form.h"

#include "album_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPollMs = 50;  // the count and the bar follow the import at least this often

} // namespace

TImportProgressForm::TImportProgressForm(QWidget* parent, const QString& folder, TTake take)
    : QDialog(parent), FTake(std::move(take)) {
    setObjectName("ImportProgressForm");
    setWindowTitle("Import Folder");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    lblFolder = new QLabel("From " + folder, this);
    lblFolder->setObjectName("lblFolder");
    lblCount = new QLabel("Looking for pictures...", this);
    lblCount->setObjectName("lblCount");
    lblFile = new QLabel(this);
    lblFile->setObjectName("lblFile");
    lblFile->setMinimumWidth(380);
    lblFile->setTextFormat(Qt::PlainText);
    pbImport = new QProgressBar(this);
    pbImport->setObjectName("pbImport");
    // A range of 0 to 0 shows a busy bar; Poll sets the real range once Total is above zero.
    pbImport->setRange(0, 0);  // busy until the pictures are counted
    btnCancel = new QPushButton("&Cancel", this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setToolTip("Stop importing; the pictures imported so far stay in the album");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* widget : std::initializer_list<QWidget*>{lblFolder, lblCount, pbImport, lblFile})
        layout->addWidget(widget);
    layout->addLayout(buttons);

    // Goes to the reject override, which cancels instead of closing.
    connect(btnCancel, &QPushButton::clicked, this, &TImportProgressForm::reject);
    FPoll.setInterval(kPollMs);
    connect(&FPoll, &QTimer::timeout, this, &TImportProgressForm::Poll);
}

TImportProgressForm::~TImportProgressForm() {
    // Cancels and joins, so the worker never outlives the control and summary it writes to.
    FControl.Cancel();
    if (FWorker.joinable()) FWorker.join();
}

void TImportProgressForm::Start(TWork work) {
    FWorker = std::thread([this, work = std::move(work)] {
        try {
            // A thrown exception becomes one Unreadable entry with an empty file name.
            FSummary = work(FControl);
        } catch (const std::exception& error) {
            FSummary.Unreadable.emplace_back("", error.what());
        }
        // Set last, after FSummary has been written; Finish joins the worker before the summary is
        // read.
        FDone = true;
    });
    FPoll.start();
}

void TImportProgressForm::Poll() {
    const TImportControl::TState state = FControl.State();
    if (state.Total > 0) {
        pbImport->setRange(0, state.Total);
        pbImport->setValue(state.Done);
        lblCount->setText(QString("Imported %1 of %2 pictures").arg(state.Done).arg(state.Total));
    }
    lblFile->setText(PathToDisplay(state.Current));
    for (auto& photo : FControl.TakePhotos()) FTake(std::move(photo));
    // Photos are handed over before Finish, which hands over any left after this.
    if (FDone) Finish();
}

void TImportProgressForm::Finish() {
    FPoll.stop();
    if (FWorker.joinable()) FWorker.join();
    // Photos delivered between the last poll and the worker's end.
    for (auto& photo : FControl.TakePhotos()) FTake(std::move(photo));  // the last ones
    accept();
}

void TImportProgressForm::reject() {
    // Only accept in Finish closes the dialog; a reject after the work ended does nothing.
    if (FDone) return;
    FControl.Cancel();
    btnCancel->setEnabled(false);
    lblCount->setText("Cancelling after this picture...");
}

TImportSummary TImportProgressForm::Execute(QWidget* parent, const QString& folder, TWork work, TTake take) {
    TImportProgressForm form(parent, folder, std::move(take));
    form.Start(std::move(work));
    // Blocks until Finish accepts, which happens only after the worker has been joined.
    form.exec();
    return form.Summary();
}
