// The picture open dialog: its filter as shown and applied, and the preview pane that decodes
// the chosen file on a worker thread.
#include "open_picture_dialog.h"

#include "dialog_test_support.h"
#include "fit_image.h"
#include "hang_guard.h"
#include "heif_samples.h"
#include "jpeg_io.h"
#include "test_pictures.h"

#include <QComboBox>
#include <QSignalSpy>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder, named with the process id, which is removed after the test.
class OpenPictureDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = fs::temp_directory_path() / ("fotolark-open-" + std::to_string(::getpid()));
        fs::create_directories(Folder);
    }
    void TearDown() override { fs::remove_all(Folder); }

    // Writes a solid-colour JPEG at quality 80 and returns its path.
    QString Jpeg(const char* name, int width, int height) {
        TBitmap32 picture(width, height);
        picture.Clear(Color32(40, 90, 160));
        WriteJpegFile(picture, (Folder / name).string(), 80);
        return QString::fromStdString((Folder / name).string());
    }
    // Asks the pane for `path` and waits until it shows what was asked for last.
    static void ShowAndWait(TPicturePreview& preview, const QString& path) {
        QSignalSpy shown(&preview, &TPicturePreview::PictureShown);
        preview.ShowFile(path);
        // When ShowFile emits before it returns, the spy already holds the signal and waiting for
        // another would time out.
        if (shown.isEmpty()) {
            ASSERT_TRUE(shown.wait(HangGuardMs));
        }
    }

    fs::path Folder;
};

TEST_F(OpenPictureDialogTest, OffersEveryPictureFormatFirstThenJpegAlone) {
    TOpenPictureDialog dialog;
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_TRUE(types);
    // Four file types are offered. The first lists every picture format, which makes it the
    // default.
    ASSERT_EQ(types->count(), 4);
    EXPECT_EQ(types->itemText(0), "Picture Files (*.jpg,.jpeg,.heic,.heif,.hif,.avif,.webp,.png,.tif,.tiff,.gif,.bmp)");
    EXPECT_EQ(types->itemText(1), "JPEG Image File (*.jpg,.jpeg)");
    EXPECT_EQ(types->itemText(2), "HEIF Image File (*.heic,.heif,.hif,.avif)");
    // Upper-case patterns such as *.HEIC are also in the filter that is applied, though the shown
    // text lists only lower case.
    EXPECT_TRUE(dialog.nameFilters().first().contains("*.HEIC")) << "upper-case names are offered too";
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
}

TEST_F(OpenPictureDialogTest, ThePreviewShowsTheChosenPictureScaledIntoThePane) {
    TOpenPictureDialog dialog;
    TPicturePreview& preview = dialog.Preview();
    ShowAndWait(preview, Jpeg("wide.jpg", 800, 400));
    EXPECT_TRUE(preview.Picture().HasPicture());
    // The 800 × 400 picture is scaled with its 2:1 ratio kept, to 200 × 100, and the size text
    // still shows the file's own size.
    EXPECT_EQ(preview.Picture().PictureRect(), QRect(0, 0, 200, 100));
    EXPECT_EQ(preview.SizeText(), "800 \u00d7 400");

    const std::vector<std::uint8_t> heic = EncodeHeifSample(FilledPicture(90, 60, Color32(10, 200, 90)), THeifSample());
    WriteBytes((Folder / "phone.heic").string(), heic);
    ShowAndWait(preview, QString::fromStdString((Folder / "phone.heic").string()));
    EXPECT_EQ(preview.SizeText(), "90 \u00d7 60") << "a phone's HEIC is shown too";

    std::ofstream(Folder / "broken.jpg") << "not a picture";
    const struct {
        const char* What;
        QString Path;
    } empty[] = {{"a damaged file", QString::fromStdString((Folder / "broken.jpg").string())},
                 {"a folder", QString::fromStdString(Folder.string())},
                 {"nothing", QString()}};
    for (const auto& c : empty) {
        SCOPED_TRACE(c.What);
        // Each case first shows a valid picture, so clearing the pane afterwards is really
        // observed. A damaged file, a folder and an empty path must all leave no picture and an
        // empty size text.
        ShowAndWait(preview, Jpeg("again.jpg", 30, 60));
        ShowAndWait(preview, c.Path);
        EXPECT_FALSE(preview.Picture().HasPicture());
        EXPECT_EQ(preview.SizeText(), "");
    }
}

// Moving on quickly: only the last file chosen is shown, whatever order the decodings end in.
TEST_F(OpenPictureDialogTest, OnlyTheLastChoiceIsShown) {
    TPicturePreview preview;
    // The first file is much larger, so its decoding usually ends after the second one's. Only one
    // PictureShown may arrive, and it must be for the last file.
    const QString first = Jpeg("first.jpg", 1600, 1200);
    const QString last = Jpeg("last.jpg", 60, 90);
    QSignalSpy shown(&preview, &TPicturePreview::PictureShown);
    preview.ShowFile(first);
    preview.ShowFile(last);
    ASSERT_TRUE(shown.wait(HangGuardMs));
    EXPECT_EQ(shown.count(), 1) << "the first picture's decoding is dropped";
    EXPECT_EQ(preview.SizeText(), "60 \u00d7 90");
}

} // namespace
