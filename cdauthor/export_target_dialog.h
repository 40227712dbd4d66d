// "Folder or USB Stick": where the albums go without a disc. It lists the removable drives the
// system has mounted, each with its label and free space, and any folder the user picks.
#pragma once

#include "export_targets.h"

#include <QDialog>

#include <vector>

class QDialogButtonBox;
class QListWidget;
class QPushButton;

class TExportTargetDialog : public QDialog {
    Q_OBJECT
public:
    explicit TExportTargetDialog(const std::vector<TRemovableDrive>& drives,
                                 QWidget* parent = nullptr);

    // The chosen drive's mount point or folder; empty while none is chosen.
    QString Place() const;
    // Adds a folder to the list and chooses it ("&Other Folder..." does this with the folder
    // the user picks).
    void AddFolder(const QString& folder);

    QListWidget* lbDrives;
    QPushButton* btnOtherFolder;
    QDialogButtonBox* FButtons;

private:
    void btnOtherFolderClick();
    void UpdateOk();
};
