/*
 * Tests the photo writer, which saves edited pixels as JPEG and carries over the source file's
 * metadata. For edits that are only quarter turns and flips it may reuse the source's compressed
 * blocks. TurnedBy models a TQuarterTurn's matrix independently and is first checked against the
 * EXIF orientations and the window's edits. Later tests compare decoded pixels, quantisation
 * tables and Exiv2 field lists of source and written files. Tables equal to the source's show the
 * blocks were moved rather than encoded again. Only orientation, pixel dimensions and thumbnail
 * may differ in the metadata.
 */
#include "exif.h"
#include "file_io.h"
#include "geometry.h"
#include "jpeg_io.h"
#include "lossless_transform.h"
#include "photo_writer.h"
#include "sample_photo.h"
#include "test_pictures.h"
#include "tone.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>

namespace {

using TSteps = std::vector<TEditKind>;

// Our own turn of a bitmap by a turn's matrix, about the picture's centre (coordinates doubled
// so that the centre of an even size is a whole number).
TBitmap32 TurnedBy(const TBitmap32& source, const TQuarterTurn& turn) {
    const int w = source.Width(), h = source.Height();
    // A quarter turn has a 1 in either XX or XY, so the new width is w or h and the height is the
    // other. For 5 x 3 with XX 0 and XY 1, the result is 3 x 5.
    const int width = std::abs(turn.XX) * w + std::abs(turn.XY) * h;
    TBitmap32 turned(width, w + h - width);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Doubled offsets from the centre keep the centre whole. For w 5, x runs -4 to 4 in
            // steps of 2; for w 4, -3 to 3.
            const int cx = 2 * x - (w - 1), cy = 2 * y - (h - 1);
            const int nx = turn.XX * cx + turn.XY * cy, ny = turn.YX * cx + turn.YY * cy;
            // Adding width - 1 and halving undoes the doubling: with a new width of 5, nx of -4
            // lands on 0 and 4 lands on 4.
            turned.SetPixel((nx + turned.Width() - 1) / 2, (ny + turned.Height() - 1) / 2, source.Pixel(x, y));
        }
    return turned;
}

// A lossless edit done the way the window does it.
TBitmap32 Edited(const TBitmap32& source, TEditKind kind) {
    TBitmap32 result;
    switch (kind) {
    case ekRotateLeft: RotateBitmapQuarter(source, result, false); break;
    case ekRotateRight: RotateBitmapQuarter(source, result, true); break;
    case ekFlipHorizontal: FlipBitmapHorizontal(source, result); break;
    case ekFlipVertical: FlipBitmapVertical(source, result); break;
    // Any other kind records a failure and returns an empty bitmap.
    default: ADD_FAILURE() << "not a lossless edit";
    }
    return result;
}

TBitmap32 Decoded(const std::vector<std::uint8_t>& jpeg) { return DecodeJpeg(jpeg.data(), jpeg.size()); }

// Grey 8 x 8 blocks of one level each: every block holds only its mean, which the decoder
// gives back the same way in any turn. Finer detail is rounded by the decoder's inverse
// transform and chroma smoothing differently along rows and columns, by a level or two.
TBitmap32 GreyBlocks(int width, int height) {
    TBitmap32 bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Level per 8 x 8 block: block (1, 2) gets (37 + 202) % 200 + 20 = 59; levels run from
            // 20 to 219.
            const unsigned level = (x / 8 * 37 + y / 8 * 101) % 200 + 20;
            bitmap.SetPixel(x, y, Color32(level, level, level));
        }
    return bitmap;
}

bool IsTurnField(const std::string& key) {
    static const std::set<std::string> kCorrected = {"Exif.Image.Orientation", "Xmp.tiff.Orientation",
                                                     "Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension"};
    // Every thumbnail field counts, since the thumbnail shows the old pixels.
    return kCorrected.count(key) > 0 || key.starts_with("Exif.Thumbnail.");
}

// Every field of the source reads back the same, but those the new pixels made false, which
// read as the new pixels are; the colour profile is byte-equal.
void ExpectMetadataCarried(const std::vector<std::uint8_t>& source, const std::vector<std::uint8_t>& written,
                           const TBitmap32& pixels) {
    auto expected = ExivFields(source);
    auto got = ExivFields(written);
    // More than 20 fields ensures the sample really carries metadata, so the equality below is not
    // between two empty lists.
    ASSERT_GT(expected.size(), 20u);
    std::erase_if(expected, [](const auto& field) { return IsTurnField(field.first); });
    std::multimap<std::string, std::string> corrected;
    for (const auto& field : got)
        if (IsTurnField(field.first)) corrected.insert(field);
    std::erase_if(got, [](const auto& field) { return IsTurnField(field.first); });
    EXPECT_EQ(got, expected);
    EXPECT_EQ(EmbeddedIccProfile(written), SampleIccProfile());

    const auto value = [&corrected](const char* key) {
        const auto field = corrected.find(key);
        // The value is taken as the text after the last double space in the field's text.
        return field == corrected.end() ? std::string("(none)") : field->second.substr(field->second.rfind("  ") + 2);
    };
    EXPECT_EQ(value("Exif.Image.Orientation"), "top, left");
    EXPECT_EQ(value("Xmp.tiff.Orientation"), "top, left");
    EXPECT_EQ(value("Exif.Photo.PixelXDimension"), std::to_string(pixels.Width()));
    EXPECT_EQ(value("Exif.Photo.PixelYDimension"), std::to_string(pixels.Height()));
    // Exactly four: the two orientations and the two dimensions, with no thumbnail field left.
    EXPECT_EQ(corrected.size(), 4u) << "the thumbnail of the old pixels is gone";
}

// The EXIF block's place in the sample: "Exif\0\0" and the TIFF header after it.
std::size_t TiffStart(const std::vector<std::uint8_t>& jpeg) {
    static const std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    const auto at = std::search(jpeg.begin(), jpeg.end(), std::begin(kExif), std::end(kExif));
    // The returned offset points just past the six-byte "Exif\0\0" header.
    return std::size_t(at - jpeg.begin()) + 6;
}

}  // namespace

TEST(QuarterTurn, MatricesMatchTheOrientationsAndEdits) {
    const TBitmap32 picture = NoisePicture(5, 3, 7);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        TBitmap32 upright = picture;
        ApplyExifOrientation(upright, orientation);
        // Odd sizes of 5 x 3 make a wrong centre or a swapped width show at once.
        EXPECT_EQ(TurnedBy(picture, TurnOfOrientation(orientation)), upright);
    }
    for (TEditKind kind : {ekRotateLeft, ekRotateRight, ekFlipHorizontal, ekFlipVertical}) {
        SCOPED_TRACE(EditKindName(kind));
        EXPECT_EQ(TurnedBy(picture, TurnOfEdit(kind)), Edited(picture, kind));
        // ThenTurn(a, b) must act like turning by a and then by b.
        EXPECT_EQ(TurnedBy(TurnedBy(picture, TurnOfEdit(kind)), TurnOfEdit(ekRotateRight)),
                  TurnedBy(picture, ThenTurn(TurnOfEdit(kind), TurnOfEdit(ekRotateRight))));
    }
}

TEST(PhotoWriter, MetadataSurvivesEveryEdit) {
    const struct {
        const char* Name;
        int Width, Height;
        std::optional<TSteps> Turns;
        std::function<void(TBitmap32&)> Edit;
    } cases[] = {
        {"quarter turn", 64, 48, TSteps{ekRotateRight}, [](TBitmap32& b) { RotateBitmapQuarter(b, b, true); }},
        {"quarter turn, no whole blocks", 70, 50, TSteps{ekRotateRight},
         [](TBitmap32& b) { RotateBitmapQuarter(b, b, true); }},
        {"fine rotation", 64, 48, std::nullopt, [](TBitmap32& b) { RotateBitmapFine(b, b, 3.5f); }},
        {"crop", 64, 48, std::nullopt, [](TBitmap32& b) { CropBitmap(b, b, {3, 5, 40, 29}); }},
        {"tone", 64, 48, std::nullopt, [](TBitmap32& b) {
             TToneTable table;
             BuildToneTable(30, 10, -20, table);
             ApplyToneTable(b, b, table);
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        // Stored sideways, as a phone held upright stores it: the load turns it.
        const std::vector<std::uint8_t> source = SamplePhoto(NoisePicture(test.Width, test.Height, 3), 90, 6);
        TBitmap32 pixels = Decoded(source);
        // Decoding applies orientation 6, so the loaded width is the stored height.
        ASSERT_EQ(pixels.Width(), test.Height);
        test.Edit(pixels);
        const std::vector<std::uint8_t> written = EncodePhotoJpeg(pixels, 80, source, test.Turns);
        const TBitmap32 readBack = Decoded(written);
        EXPECT_EQ(readBack.Width(), pixels.Width());
        EXPECT_EQ(readBack.Height(), pixels.Height());
        ExpectMetadataCarried(source, written, pixels);
    }
}

// All eight placements, each after the turn that the stored orientation asks for.
TEST(PhotoWriter, TurnsAndFlipsKeepTheCompressedData) {
    const TSteps placements[] = {{},
                                 {ekRotateRight},
                                 {ekRotateRight, ekRotateRight},
                                 {ekRotateLeft},
                                 {ekFlipHorizontal},
                                 {ekFlipVertical},
                                 {ekRotateRight, ekFlipHorizontal},
                                 {ekFlipVertical, ekRotateRight, ekFlipHorizontal, ekRotateLeft, ekRotateLeft}};
    const struct {
        const char* Name;
        TBitmap32 Pixels;
        int Tolerance;
    } pictures[] = {{"grey blocks", GreyBlocks(64, 48), 0}, {"noise", NoisePicture(64, 48, 9), 3}};
    // Stored upright, sideways and upside down, so each placement is tried after each loading
    // turn.
    for (int orientation : {1, 6, 3}) {
        for (const auto& picture : pictures) {
            // The source is made at quality 93 and written at 50, so equal tables show the
            // source's data was kept.
            const std::vector<std::uint8_t> source = SamplePhoto(picture.Pixels, 93, orientation);
            const TBitmap32 loaded = Decoded(source);
            for (const TSteps& steps : placements) {
                SCOPED_TRACE(testing::Message() << picture.Name << ", orientation " << orientation << ", "
                                                << steps.size() << " steps");
                TBitmap32 expected = loaded;
                // The expected picture is the loaded one edited step by step, as the window would
                // do it; the long list checks that a chain of steps comes out as one placement.
                for (TEditKind step : steps) expected = Edited(expected, step);
                const std::vector<std::uint8_t> written = EncodePhotoJpeg(expected, 50, source, steps);
                const TBitmap32 turned = Decoded(written);
                ASSERT_EQ(turned.Width(), expected.Width());
                ASSERT_EQ(turned.Height(), expected.Height());
                int worst = 0;
                for (int y = 0; y < turned.Height(); ++y)
                    for (int x = 0; x < turned.Width(); ++x)
                        for (int shift : {0, 8, 16})
                            worst = std::max(worst, std::abs(int(turned.Pixel(x, y) >> shift & 255) -
                                                             int(expected.Pixel(x, y) >> shift & 255)));
                EXPECT_LE(worst, picture.Tolerance);
                // Not encoded again (that would use quality 50's tables): the source's tables,
                // turned with the blocks where rows and columns swap.
                const bool swapped = turned.Width() != picture.Pixels.Width();
                EXPECT_EQ(QuantTables(written), QuantTables(source, swapped));
                // The maker note must be carried once, not lost or repeated.
                EXPECT_EQ(ExivFields(written).count("Exif.Photo.MakerNote"), 1u);
            }
        }
    }
}

// Blocks cut short at the right and bottom edges can stay there, but cannot move to the top
// or left: such a turn is encoded anew, never trimmed.
TEST(PhotoWriter, TurnsThatWouldMoveCutBlocksAreEncodedAtFullSize) {
    const struct {
        int Width, Height;
        TEditKind Turn;
        bool Lossless;
    } cases[] = {
        {64, 50, ekRotateRight, false},   {70, 48, ekFlipHorizontal, false}, {70, 50, ekRotateLeft, false},
        {70, 48, ekRotateRight, true},    {64, 50, ekFlipHorizontal, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.Width << " x " << test.Height << ", " << EditKindName(test.Turn));
        const std::vector<std::uint8_t> source = SamplePhoto(NoisePicture(test.Width, test.Height, 4), 93, 1);
        const TBitmap32 turned = Edited(Decoded(source), test.Turn);
        const std::vector<std::uint8_t> written = EncodePhotoJpeg(turned, 50, source, TSteps{test.Turn});
        const TBitmap32 readBack = Decoded(written);
        EXPECT_EQ(readBack.Width(), turned.Width());
        EXPECT_EQ(readBack.Height(), turned.Height());
        const bool swapped = turned.Width() != test.Width;
        // A lossless save keeps the source's tables; any other save must have the tables a fresh
        // quality-50 encode gets.
        EXPECT_EQ(QuantTables(written), test.Lossless ? QuantTables(source, swapped) : QuantTables(EncodeJpeg(turned, 50)));
    }
}

TEST(PhotoWriter, ScannedAndNewPicturesGetNoMetadata) {
    TScratchFolder folder;
    const TBitmap32 pixels = NoisePicture(32, 16, 2);
    const std::string gone = folder.File("gone.jpg");
    // An empty source path and a missing source file must both save the pixels without any
    // metadata or error.
    for (const std::string& source : {std::string(), gone}) {
        WritePhotoJpeg(pixels, folder.File("new.jpg"), 80, source, TSteps{});
        const std::vector<std::uint8_t> written = ReadWholeFile(folder.File("new.jpg"));
        EXPECT_EQ(Decoded(written).Width(), 32);
        EXPECT_TRUE(ExivFields(written).empty());
    }
}

TEST(PhotoWriter, DamagedExifNeverStopsASave) {
    const struct {
        const char* Name;
        std::function<void(std::uint8_t*)> Damage;  // given the TIFF header
    } damages[] = {
        {"first directory far outside", [](std::uint8_t* tiff) { tiff[4] = tiff[5] = tiff[6] = tiff[7] = 0xF0; }},
        {"byte order unknown", [](std::uint8_t* tiff) { tiff[0] = 'X'; }},
        {"entries counted by thousands", [](std::uint8_t* tiff) { tiff[8] = tiff[9] = 0xFF; }},
        {"entries overwritten", [](std::uint8_t* tiff) {
             for (int i = 10; i < 120; ++i) tiff[i] = std::uint8_t(i * 29);
         }},
    };
    const std::vector<std::uint8_t> intact = SamplePhoto(NoisePicture(32, 32, 6), 90, 1);
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.Name);
        std::vector<std::uint8_t> source = intact;
        damage.Damage(source.data() + TiffStart(source));
        TBitmap32 pixels = Decoded(source);
        // Cropping to 20 x 10 with no turn list forces a fresh encode, which still reads the
        // damaged metadata.
        CropBitmap(pixels, pixels, {0, 0, 20, 10});
        const std::vector<std::uint8_t> written = EncodePhotoJpeg(pixels, 80, source, std::nullopt);
        EXPECT_EQ(Decoded(written).Width(), 20);
        // The colour profile is stored outside the EXIF block, so it must still be copied when the
        // EXIF cannot be used.
        EXPECT_EQ(EmbeddedIccProfile(written), SampleIccProfile()) << "the intact parts stay";
    }
}
