/*
 * Tests the photo information rows and the dialog built from them. PhotoInfoRows turns a
 * TPhotoInfo into label and value pairs in a fixed order, with one row for each field the picture
 * carries. TPhotoInfoForm shows those pairs as read-only labels in a fixed-size dialog, plus a map
 * link when a GPS position is present.
 */
#include "dialog_test_support.h"
#include "fixed_dialog.h"
#include "photo_info_form.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Every field is filled. The facts are given in the order of the rows from Date taken to GPS
// position.
TPhotoInfo FullInfo() {
    TPhotoInfo info;
    info.FileName = "2024010100003.jpg";
    info.Width = 4000;
    info.Height = 3000;
    info.FileSize = 2'500'000;
    info.Facts = {"2024-05-17 14:03:21", "Fotolark Test Camera Works", "FT-100", "FT 35mm F2.8", "1/125 s", "f/2.8", "200",
                  "35 mm", TGeoPosition{-33.8568, 151.2153}};
    return info;
}

} // namespace

TEST(PhotoInfoFormTest, ShowsEveryFieldInItsRow) {
    const auto rows = PhotoInfoRows(FullInfo());
    QStringList labels, values;
    for (const auto& [label, value] : rows) {
        labels << label;
        values << value;
    }
    // The values are checked by position in this order: index 1 is the pixel size, 3 the date and
    // 11 the position.
    EXPECT_EQ(labels, (QStringList{"File name:", "Pixel size:", "File size:", "Date taken:", "Camera make:", "Camera model:",
                                   "Lens:", "Exposure time:", "Aperture:", "ISO:", "Focal length:", "GPS position:"}));
    EXPECT_EQ(values[1], "4000 x 3000 pixels");
    EXPECT_EQ(values[3], "2024-05-17 14:03:21");
    EXPECT_EQ(values[11], "-33.8568, 151.2153");

    TPhotoInfoForm form(nullptr, FullInfo());
    EXPECT_EQ(form.windowTitle(), "Photo Information");
    EXPECT_EQ(form.windowFlags() & kTitleBarHints, kFixedDialogHints);
    ASSERT_TRUE(form.lblMap);
    EXPECT_TRUE(form.lblMap->text().contains("href=\"geo:-33.8568,151.2153\""));
    // With all 12 rows filled there are 2 × 12 + 1 = 25 labels.
    EXPECT_EQ(form.findChildren<QLabel*>().size(), qsizetype(2 * rows.size() + 1)) << "a label and a value a row, and the map link";
    for (QLabel* label : form.findChildren<QLabel*>())
        EXPECT_FALSE(label->textInteractionFlags() & Qt::TextEditable) << "read-only";
}

TEST(PhotoInfoFormTest, LeavesOutWhatThePictureDoesNotCarry) {
    // Only the pixel size is set. The empty file name, the zero file size and the absent facts
    // give no rows, and the form has no map link.
    TPhotoInfo scanned;
    scanned.Width = 640;
    scanned.Height = 480;
    const auto rows = PhotoInfoRows(scanned);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, "Pixel size:");
    TPhotoInfoForm form(nullptr, scanned);
    EXPECT_EQ(form.lblMap, nullptr);
    EXPECT_EQ(form.btnClose->text().remove('&'), "Close");
}
