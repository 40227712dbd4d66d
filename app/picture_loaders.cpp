/*
 * Maps picture file extensions to loaders that decode through Qt's QImageReader and convert the
 * result with BitmapFromImage. RegisterPlatformPictureLoaders walks the format table once. Where
 * the given list of readable formats names a format's reader, that format gets a real loader.
 * Otherwise it gets a loader that only throws EImageError naming the missing package, and a format
 * without a package gets no loader. The returned list holds only the extensions that got real
 * loaders.
 */
#include "picture_loaders.h"

#include "bitmap_image.h"
#include "image_error.h"
#include "picture_file.h"

#include <QImageReader>

namespace {

struct TQtFormat {
    const char* Extension;  // as the file's name ends
    const char* Reader;     // Qt's name of the format
    const char* Name;       // as messages give it
    const char* Package;    // the Debian package of its plugin, for a missing one
};

// Both "tif" and "tiff" use the reader "tiff", so one readable entry registers two extensions.
constexpr TQtFormat kQtFormats[] = {
    {"webp", "webp", "WebP", "qt6-image-formats-plugins"}, {"png", "png", "PNG", "libqt6gui6"},
    {"tif", "tiff", "TIFF", "qt6-image-formats-plugins"},  {"tiff", "tiff", "TIFF", "qt6-image-formats-plugins"},
    {"gif", "gif", "GIF", "libqt6gui6"},                   {"bmp", "bmp", "BMP", "libqt6gui6"},
    {"ico", "ico", "ICO", "libqt6gui6"},                   {"emf", "emf", "EMF", nullptr},
    {"wmf", "wmf", "WMF", nullptr}};

TBitmap32 ReadWithQt(const std::string& fileName, const char* reader) {
    QImageReader file(QString::fromStdString(fileName), reader);
    file.setAutoTransform(true);  // stood upright by the file's orientation, where the format has one
    const QImage image = file.read();
    // A null image means the read failed, and errorString carries Qt's reason for it.
    if (image.isNull())
        throw EImageError("Cannot read picture file \"" + fileName + "\": " + file.errorString().toStdString());
    return BitmapFromImage(image);
}

} // namespace

std::vector<std::string> RegisterPlatformPictureLoaders(const QList<QByteArray>& readable) {
    std::vector<std::string> registered;
    for (const TQtFormat& format : kQtFormats) {
        if (readable.contains(format.Reader)) {
            // Only the reader's name is captured; it points at a string literal of the static
            // table, so it stays valid for the loader's whole life.
            RegisterPictureLoader(format.Extension, [reader = format.Reader](const std::string& fileName) {
                return ReadWithQt(fileName, reader);
            });
            registered.push_back(format.Extension);
        } else if (format.Package) {
            // The whole entry is copied in, since the message needs its Name and Package when the
            // loader is called.
            RegisterPictureLoader(format.Extension, [format](const std::string& fileName) -> TBitmap32 {
                throw EImageError("This system cannot read " + std::string(format.Name) + " pictures (\"" + fileName +
                                  "\"): Qt's image reader for them is missing (Debian package " + format.Package +
                                  ").");
            });
        }
    }
    return registered;
}

std::vector<std::string> RegisterPlatformPictureLoaders() {
    return RegisterPlatformPictureLoaders(QImageReader::supportedImageFormats());
}
