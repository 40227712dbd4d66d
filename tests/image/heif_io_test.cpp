// HEIC and AVIF pictures: decoding the primary image upright, transparency, damaged files, and
// the metadata a photo written from them keeps.
#include "exif.h"
#include "file_io.h"
#include "heif_io.h"
#include "image_error.h"
#include "jpeg_io.h"
#include "photo_facts.h"
#include "photo_writer.h"
#include "picture_file.h"
#include "sample_photo.h"
#include "source_metadata.h"
#include "heif_samples.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Four flat quarters of clearly different colours: any turn or mirror shows.
TBitmap32 Quarters(int width, int height) {
    // Index 0 to 3 is picked as (top half ? 0 : 2) + (left half ? 0 : 1), so red sits top left,
    // green top right, blue bottom left and yellow bottom right; a turn or mirror moves at least
    // two of them.
    const TColor32 colours[4] = {Color32(230, 30, 30), Color32(30, 200, 40), Color32(40, 40, 220),
                                 Color32(240, 220, 40)};
    TBitmap32 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.SetPixel(x, y, colours[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)]);
    return picture;
}

// Colours agree at the middle of each quarter (the edges between them blur in lossy coding).
void ExpectSameQuarters(const TBitmap32& got, const TBitmap32& expected, const std::string& what) {
    ASSERT_EQ(got.Width(), expected.Width()) << what;
    ASSERT_EQ(got.Height(), expected.Height()) << what;
    // The probes sit at the quarter marks, away from the blurred borders: for 64 x 32 they are x
    // 16 or 48 and y 8 or 24, each in a different quarter. Each channel may differ by up to 24.
    for (const auto& [fx, fy] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
        const int x = got.Width() * fx / 4, y = got.Height() * fy / 4;
        const TColor32 p = got.Pixel(x, y), q = expected.Pixel(x, y);
        EXPECT_NEAR(int(RedOf(p)), int(RedOf(q)), 24) << what << " at " << x << "," << y;
        EXPECT_NEAR(int(GreenOf(p)), int(GreenOf(q)), 24) << what << " at " << x << "," << y;
        EXPECT_NEAR(int(BlueOf(p)), int(BlueOf(q)), 24) << what << " at " << x << "," << y;
    }
}

}  // namespace

// Both containers are checked with unturned, mirrored, half-turned and both quarter-turned files.
// The expected picture is the stored one put upright by ApplyExifOrientation. ExpectSameQuarters
// also asserts the size, so a quarter turn that fails to swap width and height fails there.
TEST(HeifTest, TheFilesRotationAndMirroringAreApplied) {
    const TBitmap32 stored = Quarters(64, 32);
    for (bool avif : {false, true})
        for (int orientation : {1, 2, 3, 6, 8}) {
            THeifSample sample;
            sample.Avif = avif;
            sample.Orientation = orientation;
            const std::vector<std::uint8_t> file = EncodeHeifSample(stored, sample);
            const std::string what = std::string(avif ? "AVIF" : "HEIC") + " orientation " + std::to_string(orientation);
            EXPECT_TRUE(HoldsHeifData(file.data(), file.size())) << what;
            EXPECT_EQ(HeifFormatName(file.data(), file.size()), avif ? "AVIF" : "HEIC");
            // Copied so that the stored picture stays unturned for the next case.
            TBitmap32 upright = stored;
            ApplyExifOrientation(upright, orientation);
            ExpectSameQuarters(DecodeHeif(file.data(), file.size(), "sample"), upright, what);
        }
}

// The right half, x from 16 to 31, is fully transparent. Pixel (24, 16) lies in it and must come
// out near white and opaque. Pixel (8, 16) lies in the blue half and must keep its low red.
TEST(HeifTest, TransparentPartsAreLaidOnWhite) {
    TBitmap32 picture = FilledPicture(32, 32, Color32(20, 40, 200));
    for (int y = 0; y < 32; ++y)
        for (int x = 16; x < 32; ++x) picture.SetPixel(x, y, Color32(0, 0, 0, 0));
    THeifSample sample;
    sample.Alpha = true;
    const std::vector<std::uint8_t> file = EncodeHeifSample(picture, sample);
    const TBitmap32 decoded = DecodeHeif(file.data(), file.size(), "clear");
    const TColor32 clear = decoded.Pixel(24, 16), solid = decoded.Pixel(8, 16);
    EXPECT_GE(RedOf(clear), 245u);
    EXPECT_GE(GreenOf(clear), 245u);
    EXPECT_GE(BlueOf(clear), 245u);
    EXPECT_LE(RedOf(solid), 40u);
    EXPECT_EQ(AlphaOf(clear), 255u);
}

// What heif-enc makes from a camera's JPEG decodes as libheif's own heif-convert decodes it.
TEST(HeifTest, AHeicMadeByHeifEncDecodesAsHeifConvertDoes) {
    // Needs the heif-enc and heif-convert commands on the path; their console output is sent to
    // /dev/null.
    TScratchFolder folder;
    // Each channel changes by at most 3 per pixel, so halving the colour resolution moves little.
    // That keeps the comparison within 12 below.
    TBitmap32 smooth(96, 64);  // smooth, so that chroma subsampling costs little
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) smooth.SetPixel(x, y, Color32(x * 2 + 40, y * 3, 200 - x));
    WriteBytes(folder.File("camera.jpg"), SamplePhoto(smooth, 95, 1));
    ASSERT_TRUE(RunCommand("heif-enc -q 90 -o '" + folder.File("photo.heic") + "' '" + folder.File("camera.jpg") +
                           "' > /dev/null"));
    ASSERT_TRUE(RunCommand("heif-convert -q 100 '" + folder.File("photo.heic") + "' '" + folder.File("own.jpg") +
                           "' > /dev/null"));
    const TBitmap32 ours = LoadPictureFile(folder.File("photo.heic"));
    const TBitmap32 theirs = ReadJpegFile(folder.File("own.jpg"));
    ASSERT_EQ(ours.Width(), 96);
    ASSERT_EQ(ours.Height(), 64);
    EXPECT_LE(LargestDifference(ours, theirs), 12) << "one JPEG generation at quality 100 apart";
    // The date is read from the HEIC's own metadata, so heif-enc must have carried the camera
    // JPEG's Exif into it.
    EXPECT_EQ(PhotoFactsOf(SourceMetadata(ReadWholeFile(folder.File("photo.heic")).data(),
                                          ReadWholeFile(folder.File("photo.heic")).size())).DateTaken,
              "2024-05-17 14:03:21");
}

// The source is 64 x 32 with orientation 6. It decodes as 32 wide, so the pixels come out already
// turned upright.
TEST(HeifTest, APhotoWrittenFromAHeicKeepsItsExifXmpAndProfileWithOrientationOne) {
    THeifSample sample;
    sample.Orientation = 6;
    sample.Exif = SampleExifBlock(6);
    sample.Xmp = R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">)"
                 R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description )"
                 R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:tiff="http://ns.adobe.com/tiff/1.0/" )"
                 R"(tiff:Orientation="6"><dc:title><rdf:Alt><rdf:li xml:lang="x-default">Harbour</rdf:li>)"
                 R"(</rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>)";
    sample.Icc = SampleIccProfile();
    const std::vector<std::uint8_t> heic = EncodeHeifSample(Quarters(64, 32), sample);
    const TBitmap32 upright = DecodeHeif(heic.data(), heic.size(), "phone.heic");
    ASSERT_EQ(upright.Width(), 32);

    // The HEIC's bytes go in as the source of the metadata. The date, title and ICC profile must
    // survive the copy.
    const std::vector<std::uint8_t> jpeg = EncodePhotoJpeg(upright, 90, heic, std::nullopt);
    const auto fields = ExivFields(jpeg);
    EXPECT_NE(fields.find("Exif.Photo.DateTimeOriginal")->second.find("2024:05:17 14:03:21"), std::string::npos);
    // Both the Exif and XMP orientation must read "top, left", and JpegOrientation must give 1.
    // Otherwise a viewer would turn the already upright pixels a second time.
    EXPECT_NE(fields.find("Exif.Image.Orientation")->second.find("top, left"), std::string::npos);
    EXPECT_NE(fields.find("Xmp.dc.title")->second.find("Harbour"), std::string::npos);
    EXPECT_NE(fields.find("Xmp.tiff.Orientation")->second.find("top, left"), std::string::npos);
    EXPECT_EQ(EmbeddedIccProfile(jpeg), SampleIccProfile());
    EXPECT_EQ(JpegOrientation(jpeg.data(), jpeg.size()), 1);
}

TEST(HeifTest, DamagedAndEmptyFilesGiveAMessageNamingTheFormat) {
    TScratchFolder folder;
    std::vector<std::uint8_t> heic = EncodeHeifSample(Quarters(64, 32), THeifSample());
    // The file is cut to its first half, so data it points to lies past the end.
    std::vector<std::uint8_t> cut(heic.begin(), heic.begin() + std::ptrdiff_t(heic.size() / 2));
    std::vector<std::uint8_t> scrambled = heic;
    // Every third byte from offset 40 is flipped, leaving the first 40 bytes as written. The
    // damage therefore lies past the file's start.
    for (std::size_t i = 40; i < scrambled.size(); i += 3) scrambled[i] ^= 0x5A;
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
    } cases[] = {{"cut.heic", cut}, {"scrambled.heic", scrambled}, {"empty.heic", {}}, {"empty.avif", {}}};
    for (const auto& c : cases) {
        WriteBytes(folder.File(c.Name), c.Bytes);
        try {
            LoadPictureFile(folder.File(c.Name));
            ADD_FAILURE() << c.Name << " was read";
        } catch (const EImageError& error) {
            // With no bytes to go by, the format in the message follows the file's extension. The
            // message must also name the file.
            const std::string format = std::string(c.Name).ends_with(".avif") ? "AVIF" : "HEIC";
            EXPECT_NE(std::string(error.what()).find("Cannot read " + format + " picture"), std::string::npos)
                << error.what();
            EXPECT_NE(std::string(error.what()).find(c.Name), std::string::npos) << error.what();
        }
    }
}
