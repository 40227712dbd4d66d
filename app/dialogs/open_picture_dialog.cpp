/*
 * A file dialog for opening one picture, with a preview pane beside the file list. Its filters
 * come from the known picture extensions. Each change of the current file calls ShowFile, which
 * decodes on a one-thread pool and queues the result back to the pane. A request counter makes
 * Decoded drop results that belong to an earlier file.
 */
#include "open_picture_dialog.h"

#include "fit_image.h"
#include "picture_file.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr QSize kPreviewBox(200, 200);

// "Caption (*.a,.b) (*.a *.b *.A *.B)" for the given extensions.
QString Filter(const QString& caption, const QStringList& extensions) {
    QStringList shown, patterns;
    for (const QString& extension : extensions) {
        // Filter("JPEG Image File", {"jpg", "jpeg"}) gives "JPEG Image File (*.jpg,.jpeg) (*.jpg
        // *.jpeg *.JPG *.JPEG)"; the upper-case patterns match on file systems that compare letter
        // case.
        shown << (shown.isEmpty() ? "*." : ".") + extension;
        patterns << "*." + extension;
    }
    for (const QString& extension : extensions) patterns << "*." + extension.toUpper();
    return caption + " (" + shown.join(',') + ") (" + patterns.join(' ') + ")";
}

} // namespace

TPicturePreview::TPicturePreview(QWidget* parent)
    : QWidget(parent), FImage(new TFitImage(kPreviewBox, TImageFit::ScaleToFit, this)), FSize(new QLabel(this)) {
    setObjectName("Preview");
    FSize->setObjectName("lblPictureSize");
    FSize->setAlignment(Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FImage);
    layout->addWidget(FSize);
    layout->addStretch();
    // One thread, so decodes run one at a time.
    FDecoder.setMaxThreadCount(1);
}

TPicturePreview::~TPicturePreview() {
    FDecoder.clear();  // what has not begun is not needed any more
    FDecoder.waitForDone();
}

void TPicturePreview::ShowFile(const QString& path) {
    // Every call bumps the counter, even for an empty path, so any result still on its way is
    // dropped.
    const uint64_t request = ++FRequest;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        // Called directly rather than queued: the pane clears at once, with an empty bitmap and no
        // size.
        Decoded(request, TBitmap32(), QSize());
        return;
    }
    // Decodes queued but not yet begun are dropped; one already running finishes, but its result
    // is ignored.
    FDecoder.clear();
    const std::string file = path.toStdString();
    // The box is in device pixels, so the preview stays sharp on high-DPI screens.
    const QSize box = kPreviewBox * devicePixelRatio();
    FDecoder.start([this, request, file, box] {
        // A newer request skips the decoding altogether.
        if (request != FRequest) return;  // the user has moved on
        TBitmap32 reduced;
        QSize original;
        try {
            const TBitmap32 picture = LoadPictureFile(file);
            // The size before reduction is kept for the size label.
            original = QSize(picture.Width(), picture.Height());
            reduced = ReducedToFit(picture, box);
        } catch (const std::exception&) {
            // not a picture we can read: the pane stays empty
        }
        // The pane outlives this task (its destructor waits), so the call is safe to queue.
        QMetaObject::invokeMethod(this, [this, request, reduced, original] { Decoded(request, reduced, original); },
                                  Qt::QueuedConnection);
    });
}

void TPicturePreview::Decoded(uint64_t request, const TBitmap32& reduced, QSize original) {
    // A result for an older request that arrives after a newer one is ignored.
    if (request != FRequest) return;
    FImage->SetBitmap(reduced);
    // An empty size clears the label; a 4000 by 3000 picture shows "4000 × 3000".
    FSize->setText(original.isEmpty() ? QString()
                                      : QStringLiteral("%1 \u00d7 %2").arg(original.width()).arg(original.height()));
    emit PictureShown();
}

QString TPicturePreview::SizeText() const {
    return FSize->text();
}

QStringList OpenPictureFilters() {
    QStringList all;
    for (const std::string& extension : PictureFileExtensions()) all << QString::fromStdString(extension);
    return {Filter("Picture Files", all), Filter("JPEG Image File", {"jpg", "jpeg"}),
            Filter("HEIF Image File", {"heic", "heif", "hif", "avif"}),
            Filter("Other Image Files", {"webp", "png", "tif", "tiff", "gif", "bmp"})};
}

TOpenPictureDialog::TOpenPictureDialog(QWidget* parent) : QFileDialog(parent), FPreview(new TPicturePreview) {
    setOption(QFileDialog::DontUseNativeDialog);  // the preview pane lives in Qt's own dialog
    setOption(QFileDialog::HideNameFilterDetails);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters(OpenPictureFilters());
    // The preview goes in a new column spanning every row of Qt's dialog grid; without a grid
    // layout no preview is shown.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(FPreview, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(this, &QFileDialog::currentChanged, FPreview, &TPicturePreview::ShowFile);
    resize(860, 480);  // room for the file list's columns beside the preview
}

QString TOpenPictureDialog::Execute(QWidget* parent) {
    TOpenPictureDialog dialog(parent);
    // A cancelled dialog, or one with no file selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}
