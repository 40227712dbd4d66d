// Image files coming in: the open dialog, and files dropped on the image view or the tree.
#include "mainform.h"

#include "album_nodes.h"
#include "file_names.h"
#include "image_view.h"
#include "picture_file.h"
#include "prefs.h"
#include "safe_file.h"

#include <QDropEvent>
#include <QMimeData>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Picture files are taken (JPEG, HEIF/AVIF, WebP, PNG, TIFF, GIF, BMP), judged by the first
// file's extension in any letter case. Other formats are converted to JPEG when added.
bool IsPictureName(const QString& path) {
    return HasPictureFileExtension(path.toStdString());
}

// Removes a copy made in the image folder for a picture that did not become a photo.
void RemoveCopy(const std::string& copy) {
    std::error_code ignored;  // a copy that was never made is fine
    if (!copy.empty()) fs::remove(copy, ignored);
}

} // namespace

// A dropped file that an album already uses is copied to `copy` in the image folder and
// decoded from there. A copy that cannot be made or decoded is removed again and throws, so
// that nothing is made from it.
TBitmap32 TMainForm::LoadDuplicateCopy(const std::string& dropped, const std::string& copy) {
    const int error = CopyFileContents(dropped, copy);
    try {
        if (error != 0) throw std::runtime_error("Cannot copy " + dropped + " to " + copy + ": " + std::strerror(error));
        return LoadPictureFile(copy);
    } catch (const std::exception&) {
        RemoveCopy(copy);
        throw;
    }
}

// Pictures are decoded before the current image is offered for saving, so that one that
// cannot be read changes nothing and asks nothing.
bool TMainForm::OfferImage(TBitmap32 picture, TImageSource source, const std::string& file, bool show) {
    if (!MayReplaceImage()) return false;
    TakeImage(std::move(picture), source, file, show);
    return true;
}

void TMainForm::BringToFront() {
    raise();
    activateWindow();
}

void TMainForm::TryLoadImageFile(const std::string& path) {
    try {
        OfferImage(LoadPictureFile(path), isFile, path, true);
    } catch (const std::exception& error) {
        FPrompts->ShowError(this, QString::fromStdString(error.what()));
    }
}

void TMainForm::tbNewImageClick() {
    const QString path = FPrompts->OpenImageFile(this);
    if (!path.isEmpty()) TryLoadImageFile(path.toStdString());
}

void TMainForm::WarnIfManyFiles(const QStringList& files) {
    if (files.size() > 1) FPrompts->ShowInformation(this, "Files Dropped", "Fotolark accepts only one file at a time.");
}

// ---- the image view as a drop target ----

bool TMainForm::FImgViewDropAccepts(const QStringList& files) {
    if (files.isEmpty() || !IsPictureName(files.first())) return false;
    BringToFront();
    return true;
}

void TMainForm::FImgViewDropDrop(const QStringList& files) {
    if (files.isEmpty()) return;
    WarnIfManyFiles(files);
    const std::string path = files.first().toStdString();
    if (!IsPictureName(files.first())) {
        BringToFront();
        return;
    }
    TPhotoNode* used = nullptr;
    const int answer = CheckDupImage(path, used);
    if (answer == -1) {
        TryLoadImageFile(path);
    } else if (answer == mrYes) {
        const std::string copy = NextImageName(FImageDir);
        try {
            if (!OfferImage(LoadDuplicateCopy(path, copy), isFileCopy, copy, true)) RemoveCopy(copy);
        } catch (const std::exception& error) {
            FPrompts->ShowError(this, QString::fromStdString(error.what()));
        }
    } else {
        return;
    }
    BringToFront();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FImgView->viewport()) return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasUrls() && FImgViewDropAccepts(DraggedFiles(drag->mimeData())))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls()) return false;
        drop->acceptProposedAction();
        FImgViewDropDrop(DraggedFiles(drop->mimeData()));
        return true;
    }
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

// ---- the album tree as a drop target ----

bool TMainForm::FTreeDropAccepts(const QStringList& files, QTreeWidgetItem* target, bool entering) {
    if (files.isEmpty() || !IsPictureName(files.first())) return false;
    if (entering) return FAlbumTree->topLevelItemCount() > 0;
    BringToFront();
    // The album that will receive the photo is highlighted while dragging.
    if (AsAlbumNode(target)) SelectNode(target);
    return FAlbumTree->topLevelItemCount() > 0;
}

void TMainForm::FTreeDropDrop(const QStringList& files, QTreeWidgetItem* target) {
    if (!target) target = LastNode();
    if (!target) return;
    TAlbumNode* album = AsAlbumNode(target) ? AsAlbumNode(target) : AsAlbumNode(target->parent());
    WarnIfManyFiles(files);
    const std::string path = files.first().toStdString();

    TPhotoNode* used = nullptr;
    const int answer = CheckDupImage(path, used);
    if (answer != -1 && answer != mrYes) return;
    // A picture that cannot be copied or decoded ends the drop: nothing was changed yet.
    const std::string copy = answer == mrYes ? NextImageName(FImageDir) : std::string();
    TBitmap32 picture;
    try {
        picture = copy.empty() ? LoadPictureFile(path) : LoadDuplicateCopy(path, copy);
    } catch (const std::exception& error) {
        FPrompts->ShowError(this, QString::fromStdString(error.what()));
        return;
    }
    if (!MayReplaceImage()) {
        RemoveCopy(copy);
        return;
    }

    // Should the user cancel the photo's properties, the current image comes back as it was.
    const TBitmap32 previousBitmap = FWorkBitmap;
    const TImageSource previousSource = FImageSource;
    const std::string previousFile = FImageFile;
    const bool previousModified = FModified;
    TEditHistory previousHistory = std::move(FHistory);

    SelectNode(album);
    TakeImage(std::move(picture), copy.empty() ? isFile : isFileCopy, copy.empty() ? path : copy, false);
    const int photosBefore = album->childCount();
    AddPhotoToAlbum();
    if (album->childCount() == photosBefore) {
        RemoveCopy(copy);
        FWorkBitmap = previousBitmap;
        FImageSource = previousSource;
        FImageFile = previousFile;
        FModified = previousModified;
        FHistory = std::move(previousHistory);
        UpdateActions();
        return;
    }
    album->setExpanded(true);
    FAlbumsModified = true;
}
