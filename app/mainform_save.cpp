// Writing the current image as a JPEG file that keeps its source file's metadata, and its
// compressed data when it was only turned and flipped; and showing what that metadata says.
#include "mainform.h"

#include "album_nodes.h"
#include "photo_facts.h"
#include "photo_writer.h"
#include "prefs.h"

#include <functional>

// The file whose contents match the image as loaded or last saved; none for scanned and
// new images, which carry no metadata.
std::string TMainForm::ImageSourceFile() const {
    switch (FImageSource) {
    case isFile:
    case isFileCopy: return FImageFile;
    case isAlbumPhoto: return PhotoImagePath(FImageFile);
    case isNew: break;
    }
    return {};
}

std::uint64_t TMainForm::WriteImageFile(const std::string& target) {
    return WritePhotoJpeg(FWorkBitmap, target, TPrefs().Quality, ImageSourceFile(), FHistory.LosslessStepsSinceSaved());
}

// The current image's size is the one shown, edits included; the rest comes from its file.
void TMainForm::ShowImageInformation() {
    if (FWorkBitmap.Empty()) return;
    ShowPhotoInformation([this] {
        const std::string source = ImageSourceFile();
        TPhotoInfo info = source.empty() ? TPhotoInfo() : ReadPhotoInfo(source);
        info.Width = FWorkBitmap.Width();
        info.Height = FWorkBitmap.Height();
        return info;
    });
}

void TMainForm::TreeInfoClick() {
    if (TPhotoNode* photo = AsPhotoNode(SelectedNode()))
        ShowPhotoInformation([&] { return ReadPhotoInfo(PhotoImagePath(photo->Photo().FileName)); });
}

// A photo whose stored name is damaged names no file: the error box says so.
void TMainForm::ShowPhotoInformation(const std::function<TPhotoInfo()>& read) {
    try {
        FPrompts->PhotoInformation(this, read());
    } catch (const std::exception& error) {
        FPrompts->ShowError(this, QString::fromStdString(error.what()));
    }
}
