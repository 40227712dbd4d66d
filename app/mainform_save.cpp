// Writing the current image as a JPEG file that keeps its source file's metadata, and its
// compressed data when it was only turned and flipped.
#include "mainform.h"

#include "photo_writer.h"
#include "prefs.h"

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
