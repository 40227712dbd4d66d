// Pictures of other formats than JPEG, opened and dropped: each becomes a JPEG photo at the
// quality setting with the source's pixels (upright), its date taken and Orientation 1; a
// damaged or empty file gives a message and changes nothing.
#include "ui_fixture.h"

#include "album_nodes.h"
#include "bitmap_image.h"
#include "file_io.h"
#include "heif_samples.h"
#include "jpeg_io.h"
#include "picture_file.h"
#include "picture_loaders.h"
#include "sample_photo.h"
#include "test_pictures.h"

#include <QImage>
#include <QImageReader>

#include <exiv2/exiv2.hpp>

namespace fs = std::filesystem;

namespace {

// Smooth, so that one JPEG generation changes it little; no side is a whole number of blocks.
TBitmap32 Smooth(int width, int height) {
    // The red channel rises by one per column, blue falls by one, and green rises by two per row.
    // For example, pixel (0,0) is (40,30,220). At the largest size used, 80x48, the values stay
    // between 30 and 220.
    TBitmap32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.SetPixel(x, y, Color32(40 + x, 30 + 2 * y, 220 - x));
    return picture;
}

// readMetadata first keeps the file's other metadata. The EXIF written back holds only these two
// fields, in place of any the file had.
void AddExif(const std::string& file, int orientation) {
    auto image = Exiv2::ImageFactory::open(file);
    image->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Orientation"] = std::uint16_t(orientation);
    exif["Exif.Photo.DateTimeOriginal"] = "2024:05:17 14:03:21";
    image->setExifData(exif);
    image->writeMetadata();
}

// Keeps the text after the last double space of the printed line. When a key appears more than
// once, find returns one of its entries.
std::string FieldValue(const std::multimap<std::string, std::string>& fields, const std::string& key) {
    const auto field = fields.find(key);
    return field == fields.end() ? "(none)" : field->second.substr(field->second.rfind("  ") + 2);
}

} // namespace

class PictureFormatsTest : public MainFormTest {
protected:
    // Source pictures live in a "camera" folder under Base, apart from the storage folders, so an
    // empty image folder means nothing was imported.
    void SetUp() override {
        MainFormTest::SetUp();
        Camera = Base / "camera";
        fs::create_directories(Camera);
    }
    std::string InCamera(const std::string& name) const { return (Camera / name).string(); }

    // A picture saved by Qt's writer for the format, with EXIF added where it has room.
    std::string QtSample(const std::string& name, const char* format, bool exif) {
        // The QImage wraps the bitmap's pixels and row stride without copying them, so pixels must
        // outlive the save below.
        const TBitmap32 pixels = Smooth(67, 45);
        const QImage image(reinterpret_cast<const uchar*>(pixels.Bits()), pixels.Width(), pixels.Height(),
                           int(pixels.BytesPerLine()), QImage::Format_RGB32);
        EXPECT_TRUE(image.save(QString::fromStdString(InCamera(name)), format, 95)) << name;
        if (exif) AddExif(InCamera(name), 1);
        return InCamera(name);
    }

    // Drops `file` on the only album and returns the JPEG it became in the image folder.
    std::string DropOnAlbum(TMainForm& window, const std::string& file) {
        // Counts Trip's photos first. An empty result means the drop did not add exactly one
        // photo, which the damaged-file test reads as "refused".
        Prompts->Captions = {"New"};
        const int before = window.FAlbumTree->topLevelItem(0)->childCount();
        window.FTreeDropDrop({QString::fromStdString(file)}, window.FAlbumTree->topLevelItem(0));
        QTreeWidgetItem* album = window.FAlbumTree->topLevelItem(0);
        if (album->childCount() != before + 1) return {};
        return Folders.ImageDir + AsPhotoNode(album->child(before))->Photo().FileName;
    }

    fs::path Camera;
};

TEST_F(PictureFormatsTest, EachFormatIsAddedAsAJpegWithItsPixelsDateAndOrientationOne) {
    // HEIC and AVIF made by heif-enc from a camera's JPEG; GIF by ImageMagick from a PNG.
    const std::string camera = InCamera("camera.jpg");
    WriteJpegFile(Smooth(67, 45), camera, 97);
    AddExif(camera, 1);
    for (const char* name : {"phone.heic", "clip.avif"})
        ASSERT_TRUE(RunCommand("heif-enc -q 92 -o '" + InCamera(name) + "' '" + camera + "' > /dev/null")) << name;
    QtSample("flat.png", "png", false);
    // The GIF is converted from a PNG saved without EXIF, so it has no date to carry.
    ASSERT_TRUE(RunCommand("convert-im6.q16 '" + InCamera("flat.png") + "' '" + InCamera("anim.gif") + "'"));
    const struct {
        std::string File;
        bool HasDate;
    } samples[] = {{InCamera("phone.heic"), true}, {InCamera("clip.avif"), true},
                   {QtSample("shot.webp", "webp", true), true}, {QtSample("screen.png", "png", true), true},
                   {QtSample("scan.tif", "tiff", true), true},  {InCamera("anim.gif"), false}};

    WriteAlbum("a.alb", "Trip", 0);
    TMainForm& window = Open();
    for (const auto& sample : samples) {
        const std::string jpeg = DropOnAlbum(window, sample.File);
        ASSERT_FALSE(jpeg.empty()) << sample.File << ": " << Prompts->Errors.join("; ").toStdString();
        const std::string base = fs::path(sample.File).stem().string();
        EXPECT_EQ(fs::path(jpeg).filename(), base + ".jpg") << "named after the source";
        EXPECT_TRUE(HoldsJpegData(jpeg)) << sample.File;
        // The decoder's own output: libheif's heif-convert for HEIF, Qt's reader for the others.
        TBitmap32 expected;
        // HEIC and AVIF are compared against libheif's own decode, the other formats against Qt's
        // reader.
        if (fs::path(sample.File).extension() == ".heic" || fs::path(sample.File).extension() == ".avif") {
            const std::string own = InCamera(base + "-own.png");
            ASSERT_TRUE(RunCommand("heif-convert '" + sample.File + "' '" + own + "' > /dev/null"));
            expected = BitmapFromImage(QImage(QString::fromStdString(own)));
        } else {
            expected = BitmapFromImage(QImage(QString::fromStdString(sample.File)));
        }
        const TBitmap32 written = ReadJpegFile(jpeg);
        ASSERT_EQ(written.Width(), expected.Width()) << sample.File;
        ASSERT_EQ(written.Height(), expected.Height()) << sample.File;
        // Each result is one JPEG generation from its decoded source and may differ by at most 24.
        EXPECT_LE(LargestDifference(written, expected), 24) << sample.File << ": one JPEG generation apart";
        const auto fields = ExivFields(ReadWholeFile(jpeg));
        EXPECT_EQ(FieldValue(fields, "Exif.Photo.DateTimeOriginal"), sample.HasDate ? "2024:05:17 14:03:21" : "(none)")
            << sample.File;
        // Orientation is checked only for samples whose source carried EXIF.
        if (sample.HasDate) {
            EXPECT_EQ(FieldValue(fields, "Exif.Image.Orientation"), "top, left") << sample.File;
        }
    }
    // screen.jpg already exists from the loop, so a second drop of screen.png must get another
    // name, still with a .jpg extension.
    const std::string again = DropOnAlbum(window, InCamera("screen.png"));
    EXPECT_NE(fs::path(again).filename(), "screen.jpg") << "a name taken in the image folder is not reused";
    EXPECT_EQ(fs::path(again).extension(), ".jpg");
    EXPECT_TRUE(Prompts->Errors.isEmpty()) << Prompts->Errors.join("; ").toStdString();
}

TEST_F(PictureFormatsTest, APhonesTurnedHeicIsStoodUpright) {
    THeifSample sample;
    // Orientation 6 is set both in the HEIF container and in its EXIF block.
    sample.Orientation = 6;
    sample.Exif = SampleExifBlock(6);
    WriteBytes(InCamera("IMG_0001.HEIC"), EncodeHeifSample(Smooth(80, 48), sample));
    WriteAlbum("a.alb", "Trip", 0);
    TMainForm& window = Open();
    const std::string jpeg = DropOnAlbum(window, InCamera("IMG_0001.HEIC"));
    ASSERT_EQ(fs::path(jpeg).filename(), "IMG_0001.jpg");
    const TBitmap32 written = ReadJpegFile(jpeg);
    // The 80x48 source is stored sideways, so the written JPEG stands 48 wide and 80 high. Its
    // Orientation becomes top-left so that viewers do not turn it again.
    EXPECT_EQ(written.Width(), 48);
    EXPECT_EQ(written.Height(), 80);
    const auto fields = ExivFields(ReadWholeFile(jpeg));
    EXPECT_EQ(FieldValue(fields, "Exif.Image.Orientation"), "top, left");
    EXPECT_EQ(FieldValue(fields, "Exif.Photo.DateTimeOriginal"), "2024:05:17 14:03:21");
}

TEST_F(PictureFormatsTest, DamagedAndEmptyFilesGiveAMessageAndChangeNothing) {
    std::vector<std::uint8_t> heic = EncodeHeifSample(Smooth(64, 32), THeifSample());
    // Flips every second byte from offset 60 on, damaging the data while keeping the HEIF file's
    // opening bytes.
    for (std::size_t i = 60; i < heic.size(); i += 2) heic[i] ^= 0xA5;
    WriteBytes(InCamera("broken.heic"), heic);
    const std::vector<std::uint8_t> png = ReadWholeFile(QtSample("whole.png", "png", false));
    WriteBytes(InCamera("cut.png"), std::vector<std::uint8_t>(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)));
    // Zero bytes under a .webp name.
    WriteBytes(InCamera("empty.webp"), {});
    WriteAlbum("a.alb", "Trip", 0, {"Beach"});
    TMainForm& window = Open();
    // Each file is dropped on the tree and then on the view, giving two errors. The first must
    // name the file, and neither drop may add a photo, a file in the image folder, or a change to
    // the albums.
    for (const char* name : {"broken.heic", "cut.png", "empty.webp"}) {
        Prompts->Errors.clear();
        EXPECT_TRUE(DropOnAlbum(window, InCamera(name)).empty()) << name;
        window.FImgViewDropDrop({QString::fromStdString(InCamera(name))});
        ASSERT_EQ(Prompts->Errors.size(), 2) << name;
        EXPECT_TRUE(Prompts->Errors[0].contains(name)) << Prompts->Errors[0].toStdString();
        EXPECT_FALSE(window.FImgView->HasImage()) << name;
        EXPECT_EQ(window.FAlbumTree->topLevelItem(0)->childCount(), 1) << name;
        EXPECT_TRUE(fs::is_empty(Folders.ImageDir)) << name;
        EXPECT_FALSE(window.FAlbumsModified) << name;
    }
    EXPECT_TRUE(Prompts->Errors[0].contains("empty.webp")) << Prompts->Errors[0].toStdString();
}

TEST_F(PictureFormatsTest, AFormatWhoseReaderIsMissingIsNamedInTheMessage) {
    QtSample("shot.webp", "webp", false);
    // With only the png and bmp loaders registered, no reader handles WebP.
    RegisterPlatformPictureLoaders({"png", "bmp"});  // as on a system without the WebP and TIFF plugin
    std::string message;
    try {
        LoadPictureFile(InCamera("shot.webp"));
    } catch (const std::exception& error) {
        message = error.what();
    }
    // Registering with no list restores the default loaders before the checks, so a failed
    // expectation cannot leave other tests without them.
    RegisterPlatformPictureLoaders();
    // The message must name the unreadable format and the package that provides its reader.
    EXPECT_NE(message.find("cannot read WebP pictures"), std::string::npos) << message;
    EXPECT_NE(message.find("qt6-image-formats-plugins"), std::string::npos) << message;
    EXPECT_EQ(LoadPictureFile(InCamera("shot.webp")).Width(), 67) << "read again once the reader is there";
}
