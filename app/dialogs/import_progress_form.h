// "Import Folder" progress: the import runs on a thread of its own while this dialog shows how
// far it has come, hands each photo made to the window, and lets the user cancel at any moment
// (the picture being imported is finished first, so that nothing is left half-made).
#pragma once

#include "folder_import.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;

class TImportProgressForm : public QDialog {
    Q_OBJECT
public:
    using TWork = std::function<TImportSummary(TImportControl&)>;
    using TTake = std::function<void(std::unique_ptr<TPhoto>)>;

    TImportProgressForm(QWidget* parent, const QString& folder, TTake take);
    ~TImportProgressForm() override;

    // Runs `work` while the dialog is shown and returns its summary once it has ended; each
    // photo delivered is given to `take` on the window's thread, in order.
    static TImportSummary Execute(QWidget* parent, const QString& folder, TWork work, TTake take);

    // Starts `work` on its own thread; the dialog closes itself when it has ended.
    void Start(TWork work);
    TImportControl& Control() { return FControl; }
    const TImportSummary& Summary() const { return FSummary; }

    QLabel* lblFolder;
    QLabel* lblCount;
    QLabel* lblFile;
    QProgressBar* pbImport;
    QPushButton* btnCancel;

protected:
    void reject() override;  // Esc and the window's close box cancel; the dialog waits for the import

private:
    void Poll();
    void Finish();

    TTake FTake;
    TImportControl FControl;
    TImportSummary FSummary;
    std::thread FWorker;
    std::atomic<bool> FDone{false};
    QTimer FPoll;
};
