/*
 * Builds and runs the window asking whether a photo whose image file is already in an album should
 * be duplicated. The constructor loads the picture first, then shows the album title, the file
 * path, the scaled picture, and the caption and notes read-only, with Yes, No and help buttons.
 * Execute runs the window modally and reduces its result to mrYes or mrNo.
 */
#include "used_image_form.h"

#include "album_nodes.h"
#include "album_text.h"
#include "dialog_frame.h"
#include "fit_image.h"
#include "hints.h"
#include "picture_file.h"
#include "prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TUsedImageForm::TUsedImageForm(QWidget* parent, const TPhoto& photo, const std::string& albumTitle,
                               const std::string& imageDir, const QString& helpFile)
    : QDialog(parent) {
    setObjectName("UsedImageForm");
    setWindowTitle("Image Already Used");
    SetDialogFrame(this, QSize(409, 288));

    // The full path of the stored image file, which is both loaded and shown below.
    const std::string imageFile = PhotoFilePath(imageDir, photo.FileName);
    const TBitmap32 picture = LoadPictureFile(imageFile);  // first, so that a failure leaves nothing behind

    Label3 = new QLabel("This image file is already used in the album");
    lblAlbum = new QLabel(ToDisplay(albumTitle));
    lblAlbum->setObjectName("lblAlbum");
    // Plain text, so a title holding markup characters is shown literally.
    lblAlbum->setTextFormat(Qt::PlainText);
    QFont bold = lblAlbum->font();
    bold.setBold(true);
    lblAlbum->setFont(bold);

    lblFileName = new QLabel(PathToDisplay(imageFile));
    lblFileName->setObjectName("lblFileName");
    lblFileName->setTextFormat(Qt::PlainText);
    SetHint(lblFileName, "Photo image file name");

    // A fixed 137 by 121 box that the picture is scaled to fit.
    FImage = new TFitImage(QSize(137, 121), TImageFit::ScaleToFit);
    FImage->setObjectName("FImage");
    FImage->SetBitmap(picture);

    Label1 = new QLabel("Photo Caption:");
    edCaption = new QLineEdit(ToDisplay(photo.Caption));
    edCaption->setObjectName("edCaption");
    edCaption->setReadOnly(true);
    // Qt cuts text already longer than the limit, so a caption past 40 characters shows only its
    // first 40.
    edCaption->setMaxLength(40);
    SetHint(edCaption, "Caption of the photo");

    Label2 = new QLabel("Additional Notes:");
    memPhoto = new QPlainTextEdit(NotesToText(photo.Notes()));
    memPhoto->setObjectName("memPhoto");
    memPhoto->setReadOnly(true);
    memPhoto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetHint(memPhoto, "Additional information about the photo");

    Label5 = new QLabel("Do you want to duplicate this image and add it to an album?");

    btnYes = MakeCloseButton(this, "btnYes", "&Yes", "Make a copy of the photo for another album", mrYes);
    // Together with the focus set at the end, Enter answers Yes.
    btnYes->setDefault(true);
    btnNo = MakeCloseButton(this, "btnNo", "&No", "Close without duplicating the photo", mrNo);
    sbHelp = MakeHelpButton(this, helpFile);

    auto* album = new QHBoxLayout;
    album->addWidget(Label3);
    // The stretch gives the album title all the spare width of its row.
    album->addWidget(lblAlbum, 1);

    auto* details = new QVBoxLayout;
    details->addWidget(Label1);
    details->addWidget(edCaption);
    details->addWidget(Label2);
    details->addWidget(memPhoto, 1);

    auto* photoRow = new QHBoxLayout;
    // The picture keeps its size at the top, while the caption and notes take the rest of the
    // width.
    photoRow->addWidget(FImage, 0, Qt::AlignTop);
    photoRow->addLayout(details, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(album);
    layout->addWidget(lblFileName);
    // Only the photo row grows when the window is made taller.
    layout->addLayout(photoRow, 1);
    layout->addWidget(Label5);
    layout->addLayout(MakeButtonRow(sbHelp, {btnYes, btnNo}));
    btnYes->setFocus();
}

int TUsedImageForm::Execute(QWidget* parent, const TPhoto& photo, const std::string& albumTitle,
                            const std::string& imageDir, const QString& helpFile) {
    TUsedImageForm form(parent, photo, albumTitle, imageDir, helpFile);
    // Any other result, such as closing the window, is returned as mrNo.
    return form.exec() == mrYes ? mrYes : mrNo;
}
