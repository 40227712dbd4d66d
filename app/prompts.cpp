/*
 * Implements the prompt interface with real Qt dialogs. The message boxes are built here. Every
 * other prompt forwards its arguments to the static Execute of the matching form, to a helper, or
 * to a standard folder dialog, and returns that result unchanged, so the results keep the meanings
 * the interface gives them.
 */
#include "prompts.h"

#include "album_list_form.h"
#include "cd_form.h"
#include "del_album_form.h"
#include "del_photo_form.h"
#include "img_modify_form.h"
#include "import_progress_form.h"
#include "open_picture_dialog.h"
#include "photo_form.h"
#include "photo_info_form.h"
#include "prefs_form.h"
#include "scan_commands.h"
#include "used_image_form.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

int TDialogPrompts::AskUser(QWidget* parent, const QString& caption, const QString& text,
                            TAskButtons buttons) {
    // Yes and No are always present, and Cancel is added only for YesNoCancel.
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    if (buttons == TAskButtons::YesNoCancel) box.addButton(QMessageBox::Cancel);
    // exec returns the standard button that ended the box, and it is mapped onto the numeric
    // results of TModalResult.
    switch (box.exec()) {
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrCancel;  // Cancel, Escape or the close button
    }
}

void TDialogPrompts::ShowError(QWidget* parent, const QString& text) {
    // The caption is always the application's display name, not one chosen by the caller.
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
}

void TDialogPrompts::ShowInformation(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

bool TDialogPrompts::PhotoProperties(QWidget* parent, TPhoto& photo, const TBitmap32& preview) {
    return TPhotoForm::Execute(parent, photo, preview);
}

bool TDialogPrompts::ModifyImage(QWidget* parent, const TBitmap32& source, TToneTable& table) {
    return TImgModifyForm::Execute(parent, source, table);
}

void TDialogPrompts::PhotoInformation(QWidget* parent, const TPhotoInfo& info) {
    TPhotoInfoForm::Execute(parent, info);
}

bool TDialogPrompts::ChooseAlbum(QWidget* parent, const std::vector<std::string>& titles, QPoint at,
                                 std::string& chosen) {
    // The album list is placed relative to the parent's child widget named "FImgView". The view is
    // null without a parent, or when no such child exists.
    QWidget* imageView = parent ? parent->findChild<QWidget*>("FImgView") : nullptr;
    return TAlbumListForm::Execute(parent, titles, chosen, at, imageView);
}

int TDialogPrompts::ImageAlreadyUsed(QWidget* parent, const TPhoto& photo, const std::string& albumTitle,
                                     const std::string& imageDir) {
    return TUsedImageForm::Execute(parent, photo, albumTitle, imageDir);
}

bool TDialogPrompts::RemovePhoto(QWidget* parent, const TPhoto& photo, const std::string& thumbDir,
                                 const std::string& imageDir, bool& eraseFiles) {
    return TDelPhotoForm::Execute(parent, photo, thumbDir, imageDir, eraseFiles);
}

bool TDialogPrompts::RemoveAlbum(QWidget* parent, const std::string& title, bool& eraseFiles) {
    return TDelAlbumForm::Execute(parent, title, eraseFiles);
}

QString TDialogPrompts::OpenImageFile(QWidget* parent) {
    return TOpenPictureDialog::Execute(parent);
}

QString TDialogPrompts::ChooseImportFolder(QWidget* parent) {
    // No start folder is passed, so Qt picks where the browser opens.
    return QFileDialog::getExistingDirectory(parent, "Import Folder");
}

TImportSummary TDialogPrompts::RunImport(QWidget* parent, const QString& folder,
                                         const std::function<TImportSummary(TImportControl&)>& work,
                                         const std::function<void(std::unique_ptr<TPhoto>)>& take) {
    return TImportProgressForm::Execute(parent, folder, work, take);
}

std::optional<TBitmap32> TDialogPrompts::ScanPage(QWidget* parent, TAcquireImage& scanner, TScanSourceList& sources) {
    // ScanOnePage takes the parent last, unlike the prompt's own order.
    return ScanOnePage(scanner, sources, parent);
}

bool TDialogPrompts::EditPreferences(QWidget* parent, const std::vector<TCDWriterChoice>& writers,
                                     TScanSourceList& sources) {
    // The address of the reference is passed, so the form's scanner source pointer is never null
    // on this path, and no help file is given.
    return TPrefsForm::Execute(parent, writers, &sources);
}

void TDialogPrompts::CreateCD(QWidget* parent, const TStorageFolders& folders, TMCDBurner& burner,
                              const QString& helpFile) {
    // Unlike the other prompts, the CD form is built on the stack and run with exec, its fourth
    // argument passed as null. Its result is not reported.
    TCDForm form(folders, burner, helpFile, nullptr, parent);
    form.exec();
}
