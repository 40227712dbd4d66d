/*
 * Builds the read-only "Photo Information" window. PhotoInfoRows turns a TPhotoInfo into label and
 * value pairs, keeping their order and dropping every row whose value is empty. The constructor
 * lays those pairs out as mouse-selectable labels in a form, adds a map link when the facts hold a
 * position, and ends with a Close button. Execute shows the window modally and returns once it is
 * closed.
 */
#include "photo_info_form.h"

#include "dialog_frame.h"
#include "display_text.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

std::vector<std::pair<QString, QString>> PhotoInfoRows(const TPhotoInfo& info) {
    const TPhotoFacts& facts = info.Facts;
    std::vector<std::pair<QString, QString>> rows;
    // Each add skips an empty value, so a photo without, say, a lens or an ISO gives no row for
    // it.
    const auto add = [&rows](const char* label, const QString& value) {
        if (!value.isEmpty()) rows.emplace_back(QString::fromLatin1(label), value);
    };
    add("File name:", ToDisplay(info.FileName));
    // Both sides must be positive; 4000 and 3000 give "4000 x 3000 pixels", while a zero width
    // leaves the row out.
    if (info.Width > 0 && info.Height > 0) add("Pixel size:", QStringLiteral("%1 x %2 pixels").arg(info.Width).arg(info.Height));
    if (info.FileSize > 0) add("File size:", QLocale::system().formattedDataSize(qint64(info.FileSize)));
    add("Date taken:", QString::fromStdString(facts.DateTaken));
    add("Camera make:", ToDisplay(facts.CameraMake));
    add("Camera model:", ToDisplay(facts.CameraModel));
    add("Lens:", ToDisplay(facts.Lens));
    add("Exposure time:", QString::fromStdString(facts.ExposureTime));
    add("Aperture:", QString::fromStdString(facts.Aperture));
    add("ISO:", QString::fromStdString(facts.Iso));
    add("Focal length:", QString::fromStdString(facts.FocalLength));
    // The same optional position decides whether the map link below is made.
    if (facts.Position) add("GPS position:", QString::fromStdString(PositionText(*facts.Position)));
    return rows;
}

TPhotoInfoForm::TPhotoInfoForm(QWidget* parent, const TPhotoInfo& info) : QDialog(parent) {
    setWindowTitle("Photo Information");
    setObjectName("PhotoInfoForm");
    auto* form = new QFormLayout;
    for (const auto& [label, value] : PhotoInfoRows(info)) {
        auto* field = new QLabel(value);
        field->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, field);
    }
    if (info.Facts.Position) {
        const QString uri = QString::fromStdString(GeoUri(*info.Facts.Position));
        lblMap = new QLabel(QStringLiteral("<a href=\"%1\">Show on map</a>").arg(uri));
        lblMap->setObjectName("lblMap");
        // The link passed here is the geo URI built from the position; when the desktop has
        // nothing to open it, a message box says so instead.
        connect(lblMap, &QLabel::linkActivated, this, [this](const QString& link) {
            if (!QDesktopServices::openUrl(QUrl(link)))
                QMessageBox::information(this, windowTitle(), "No map application is set up for geo: links.");
        });
        // An empty label puts the link in the value column, under the values.
        form->addRow(QString(), lblMap);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    btnClose = buttons->button(QDialogButtonBox::Close);
    btnClose->setObjectName("btnClose");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Called after the layout holds every row, so the size hint reflects them all.
    SetDialogFrame(this, sizeHint());
}

void TPhotoInfoForm::Execute(QWidget* parent, const TPhotoInfo& info) {
    TPhotoInfoForm form(parent, info);
    form.exec();
}
