// The start text: while there is no album and no image, the empty view tells a newcomer the
// ways in, as links that run them.
#include "mainform.h"

#include "image_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

const char* const kStartText =
    "<p style='font-size:large'><b>Welcome to Fotolark</b></p>"
    "<p>Bring your photos in to begin:</p>"
    "<p><a href='folder'>Import Folder...</a> &nbsp;every picture of a folder and its sub-folders, "
    "for example the one a phone's photos were copied to</p>"
    "<p><a href='open'>Open Image...</a> &nbsp;one picture, to look at, edit and add to an album</p>"
    "<p>or drop a picture here.</p>";

} // namespace

void TMainForm::CreateStartText() {
    lblStartText = new QLabel(kStartText, FImgView->viewport());
    lblStartText->setObjectName("lblStartText");
    lblStartText->setTextFormat(Qt::RichText);
    lblStartText->setWordWrap(true);
    lblStartText->setMaximumWidth(460);
    lblStartText->setMargin(16);
    // A light card on the grey view, so that the text reads well.
    lblStartText->setStyleSheet("QLabel#lblStartText { background: palette(base); color: palette(text);"
                                " border: 1px solid palette(mid); border-radius: 6px; }");
    lblStartText->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(lblStartText, &QLabel::linkActivated, this, [this](const QString& link) {
        if (link == "folder") A_ImportFolder->trigger();
        if (link == "open") A_NewImage->trigger();
    });
    auto* layout = new QVBoxLayout(FImgView->viewport());
    layout->addWidget(lblStartText, 0, Qt::AlignCenter);
    lblStartText->hide();
}

void TMainForm::UpdateStartText() {
    const bool empty = FAlbumTree->topLevelItemCount() == 0 && !FImgView->HasImage() && FWorkBitmap.Empty();
    lblStartText->setVisible(empty);
}
