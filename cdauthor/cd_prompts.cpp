/*
 * Shows the real Qt dialogs behind the TCDPrompts questions: each method builds a modal box, runs
 * it and turns the button clicked into the answer. SaveIsoFile and SaveZipFile share one save
 * dialog that keeps asking until the caller's check accepts a file or the user cancels.
 */
#include "cd_prompts.h"

#include "cdsize_form.h"
#include "export_target_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

bool TCDDialogPrompts::AskOkCancel(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    return box.exec() == QMessageBox::Ok;
}

void TCDDialogPrompts::ShowMessage(QWidget* parent, const QString& caption, const QString& text) {
    // A long list (files left off a disc) shows its first lines; all of them are in the details.
    constexpr int kShownLines = 20;
    const QStringList lines = text.split('\n');
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    if (lines.size() > kShownLines) {
        box.setText(lines.mid(0, kShownLines).join('\n') + "\n...");
        box.setDetailedText(text);
    }
    box.exec();
}

TCDPrompts::TSpanChoice TCDDialogPrompts::AskSpan(QWidget* parent, const QString& planText, int discs,
                                                  bool oneImageToo) {
    QMessageBox box(QMessageBox::NoIcon, "Write Several Discs", planText, QMessageBox::NoButton, parent);
    QAbstractButton* set = box.addButton(QString("Write %1 Discs").arg(discs), QMessageBox::AcceptRole);
    QAbstractButton* one = oneImageToo ? box.addButton("One Image File", QMessageBox::ActionRole) : nullptr;
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(static_cast<QPushButton*>(set));
    box.exec();
    // Buttons are matched by pointer; the null check on one keeps a box closed without any click
    // from counting as scOneImage when that button was never added, so Cancel and closing both
    // give scCancel.
    return box.clickedButton() == set ? scWriteSet : one && box.clickedButton() == one ? scOneImage : scCancel;
}

void TCDDialogPrompts::ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
}

bool TCDDialogPrompts::AskCDSize(QWidget* parent, const QString& helpFile, int& megabytes) {
    return TCDSizeForm::Execute(parent, helpFile, megabytes);
}

namespace {

// A save dialog that asks again for a file `check` refuses, saying why.
QString SaveFile(QWidget* parent, const char* filter, const char* suffix, const TCDPrompts::TTargetCheck& check) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    for (;;) {
        // A dialog accepted with no file selected counts as cancelled.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        const QString file = dialog.selectedFiles().first();
        const QString refusal = check(file);
        if (refusal.isEmpty()) return file;
        // The warning sits over the same dialog, which keeps its folder and name, so the loop
        // shows it again as the user left it.
        QMessageBox::warning(&dialog, dialog.windowTitle(), refusal);
    }
}

} // namespace

QString TCDDialogPrompts::SaveIsoFile(QWidget* parent, const TTargetCheck& check) {
    return SaveFile(parent, kIsoFileFilter, kIsoDefaultSuffix, check);
}

QString TCDDialogPrompts::SaveZipFile(QWidget* parent, const TTargetCheck& check) {
    return SaveFile(parent, kZipFileFilter, kZipDefaultSuffix, check);
}

QString TCDDialogPrompts::ChooseExportPlace(QWidget* parent) {
    TExportTargetDialog dialog(RemovableDrives(), parent);
    // An empty place means the dialog was cancelled.
    return dialog.exec() == QDialog::Accepted ? dialog.Place() : QString();
}
