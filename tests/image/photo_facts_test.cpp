/*
 * Tests reading photo facts from JPEG metadata, from bytes and from files: date taken, camera,
 * lens, exposure settings and GPS position. SamplePhoto supplies a JPEG with a full EXIF set.
 * SampleWith rewrites chosen EXIF fields through Exiv2 to make altered or damaged variants. Each
 * bad-value case checks that only the fact it spoils goes empty while the others stand. File-level
 * readers must return empty results for a missing file instead of failing.
 */
#include "jpeg_io.h"
#include "photo_facts.h"
#include "sample_photo.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

namespace {

TPhotoFacts FactsOf(const std::vector<std::uint8_t>& jpeg) {
    return PhotoFactsOf(TPhotoMetadata::FromData(jpeg.data(), jpeg.size()));
}

// The sample with some EXIF fields set anew.
std::vector<std::uint8_t> SampleWith(const std::vector<std::pair<const char*, const char*>>& fields) {
    // A 16 x 16 sample at quality 80 and orientation 1; only the listed fields differ from it.
    const std::vector<std::uint8_t> sample = SamplePhoto(NoisePicture(16, 16, 1), 80, 1);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(sample.data(), long(sample.size()));
    image->readMetadata();
    // Exiv2 parses each text by the key's type, so "91/1 0/1 0/1" becomes three rationals.
    for (const auto& [key, value] : fields) image->exifData()[key] = value;
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    // writeMetadata rewrote the in-memory image, so it is reopened and mapped to copy the new
    // bytes out before unmapping.
    io.open();
    const Exiv2::byte* data = io.mmap();
    std::vector<std::uint8_t> changed(data, data + io.size());
    io.munmap();
    return changed;
}

}  // namespace

TEST(PhotoFacts, ReadsWhenWithWhatHowAndWhere) {
    // Orientation 6 changes only how the picture stands, not the facts.
    const TPhotoFacts facts = FactsOf(SamplePhoto(NoisePicture(16, 16, 1), 80, 6));
    EXPECT_EQ(facts.DateTaken, "2024-05-17 14:03:21");
    EXPECT_EQ(facts.CameraMake, "Fotolark Test Camera Works");
    EXPECT_EQ(facts.CameraModel, "FT-100");
    EXPECT_EQ(facts.Lens, "FT 35mm F2.8");
    EXPECT_EQ(facts.ExposureTime, "1/125 s");
    EXPECT_EQ(facts.Aperture, "f/2.8");
    EXPECT_EQ(facts.Iso, "200");
    EXPECT_EQ(facts.FocalLength, "35 mm");
    ASSERT_TRUE(facts.Position.has_value());
    EXPECT_EQ(PositionText(*facts.Position), "48.856678, 2.294444");
    EXPECT_EQ(GeoUri(*facts.Position), "geo:48.856678,2.294444");
}

TEST(PhotoFacts, APictureWithoutMetadataHasNoFacts) {
    const TPhotoFacts facts = FactsOf(EncodeJpeg(NoisePicture(16, 16, 1), 80));
    // Pointers let one loop check that every text fact is empty.
    for (const std::string* field : {&facts.DateTaken, &facts.CameraMake, &facts.CameraModel, &facts.Lens,
                                     &facts.ExposureTime, &facts.Aperture, &facts.Iso, &facts.FocalLength})
        EXPECT_EQ(*field, "");
    EXPECT_FALSE(facts.Position.has_value());
}

TEST(PhotoFacts, PositionsSouthAndWestAndNonsense) {
    const struct {
        const char* Name;
        std::vector<std::pair<const char*, const char*>> Fields;
        const char* Expected;
    } cases[] = {
        {"south and west", {{"Exif.GPSInfo.GPSLatitudeRef", "S"}, {"Exif.GPSInfo.GPSLongitudeRef", "W"}},
         "-48.856678, -2.294444"},
        {"beyond the pole", {{"Exif.GPSInfo.GPSLatitude", "91/1 0/1 0/1"}}, "(none)"},
        {"zero denominator", {{"Exif.GPSInfo.GPSLongitude", "2/0 17/1 40/1"}}, "(none)"},
        {"two parts only", {{"Exif.GPSInfo.GPSLatitude", "48/1 51/1"}}, "(none)"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        const TPhotoFacts facts = FactsOf(SampleWith(test.Fields));
        EXPECT_EQ(facts.Position ? PositionText(*facts.Position) : "(none)", test.Expected);
        EXPECT_EQ(facts.CameraModel, "FT-100") << "the other facts stand";
    }
}

TEST(PhotoFacts, InfoOfAFileStandsItUpright) {
    TScratchFolder folder;
    const std::vector<std::uint8_t> sideways = SamplePhoto(NoisePicture(64, 48, 1), 80, 6);
    WriteBytes(folder.File("camera.jpg"), sideways);
    const TPhotoInfo info = ReadPhotoInfo(folder.File("camera.jpg"));
    EXPECT_EQ(info.FileName, "camera.jpg");
    // The stored 64 x 48 pixels with orientation 6 are reported as 48 x 64, upright.
    EXPECT_EQ(info.Width, 48);
    EXPECT_EQ(info.Height, 64);
    EXPECT_EQ(info.FileSize, sideways.size());
    EXPECT_EQ(info.Facts.DateTaken, "2024-05-17 14:03:21");

    // A missing file still gives its name, with zero sizes and empty facts, instead of failing.
    const TPhotoInfo missing = ReadPhotoInfo(folder.File("gone.jpg"));
    EXPECT_EQ(missing.FileName, "gone.jpg");
    EXPECT_EQ(missing.Width, 0);
    EXPECT_EQ(missing.FileSize, 0u);
    EXPECT_EQ(missing.Facts.CameraMake, "");
}

TEST(PhotoFacts, DateTakenOfAFileOnlyInItsStandardForm) {
    TScratchFolder folder;
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Contents;
        const char* Expected;
    } cases[] = {
        {"camera.jpg", SamplePhoto(NoisePicture(16, 16, 1), 80, 1), "2024-05-17 14:03:21"},
        {"written.jpg", SampleWith({{"Exif.Photo.DateTimeOriginal", "about <noon>"}}), ""},
        {"plain.jpg", EncodeJpeg(NoisePicture(16, 16, 1), 80), ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        WriteBytes(folder.File(test.Name), test.Contents);
        EXPECT_EQ(PhotoDateTaken(folder.File(test.Name)), test.Expected);
    }
    EXPECT_EQ(PhotoDateTaken(folder.File("gone.jpg")), "");
}
