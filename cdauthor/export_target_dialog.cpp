/*
 * Builds a list with one item per drive given, each carrying its mount point as item data, and
 * lets the user add any folder through a file dialog. Place reads the chosen item's data, and
 * UpdateOk runs whenever the selection changes or a folder is added. It enables OK only while
 * Place is not empty, so the dialog is accepted only with a place chosen.
 */
#include "export_target_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TExportTargetDialog::TExportTargetDialog(const std::vector<TRemovableDrive>& drives,
                                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Folder or USB Stick");
    auto* text = new QLabel("Write the albums into a folder named after the title on:");
    lbDrives = new QListWidget;
    lbDrives->setObjectName("lbDrives");
    for (const TRemovableDrive& drive : drives) {
        auto* item = new QListWidgetItem(QString::fromStdString(DriveDescription(drive)), lbDrives);
        item->setData(Qt::UserRole, QString::fromStdString(drive.MountPoint));
    }
    // The placeholder cannot be selected and carries no item data, so Place stays empty and OK
    // stays off.
    if (drives.empty())
        (new QListWidgetItem("(no USB stick or memory card is mounted)", lbDrives))
            ->setFlags(Qt::NoItemFlags);
    btnOtherFolder = new QPushButton("&Other Folder...");
    btnOtherFolder->setObjectName("btnOtherFolder");
    FButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // As an action-role button it opens the folder picker without closing the dialog.
    FButtons->addButton(btnOtherFolder, QDialogButtonBox::ActionRole);
    connect(btnOtherFolder, &QPushButton::clicked, this, &TExportTargetDialog::btnOtherFolderClick);
    connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lbDrives, &QListWidget::itemSelectionChanged, this, &TExportTargetDialog::UpdateOk);
    connect(lbDrives, &QListWidget::itemDoubleClicked, this, [this] {
        if (!Place().isEmpty()) accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(lbDrives, 1);
    layout->addWidget(FButtons);
    // The first drive starts chosen, so OK is on at once when a drive is mounted.
    if (!drives.empty()) lbDrives->setCurrentRow(0);
    UpdateOk();
    resize(420, 260);
}

QString TExportTargetDialog::Place() const {
    const QListWidgetItem* item = lbDrives->currentItem();
    // The current item can be unselected, for example after a deselecting click, and then counts
    // as no choice.
    return item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
}

void TExportTargetDialog::AddFolder(const QString& folder) {
    auto* item = new QListWidgetItem(folder, lbDrives);
    item->setData(Qt::UserRole, folder);
    lbDrives->setCurrentItem(item);
    UpdateOk();
}

void TExportTargetDialog::btnOtherFolderClick() {
    const QString folder = QFileDialog::getExistingDirectory(this, "Choose a Folder");
    // A cancelled picker gives an empty folder, which leaves the list as it is.
    if (!folder.isEmpty()) AddFolder(folder);
}

void TExportTargetDialog::UpdateOk() {
    FButtons->button(QDialogButtonBox::Ok)->setEnabled(!Place().isEmpty());
}
