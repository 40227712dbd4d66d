/*
 * Checks the tone table built from the brightness, contrast and gamma sliders, and how that table
 * is applied to bitmaps.
 */
#include "test_pictures.h"
#include "tone.h"

#include <gtest/gtest.h>

namespace {

TEST(ToneTable, TellingValuesAtTheSliderSettings)
{
    // The probes cover both ends and the entries around the middle, where the neutral table
    // differs from identity.
    const int probes[] = {0, 1, 64, 126, 127, 128, 192, 254, 255};
    // Each row gives slider settings and the expected table values at the nine probes, in probe
    // order. In the neutral row, 127 becomes 128 and every other probe stays as it is.
    const struct {
        int brightness, contrast, gamma;
        std::array<int, 9> expected;
    } cases[] = {
        {0, 0, 0, {0, 1, 64, 126, 128, 128, 192, 254, 255}},
        {50, 0, 0, {128, 129, 192, 254, 255, 255, 255, 255, 255}},
        {0, 50, 0, {0, 0, 33, 126, 128, 129, 225, 255, 255}},
        {0, -100, 0, {128, 128, 128, 128, 128, 128, 128, 128, 128}},
        {0, 0, 100, {0, 0, 3, 28, 28, 29, 104, 252, 255}},
        {0, 0, -100, {0, 44, 165, 204, 205, 205, 233, 255, 255}},
        {100, 0, 0, {255, 255, 255, 255, 255, 255, 255, 255, 255}},
        {-100, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        TToneTable table;
        BuildToneTable(c.brightness, c.contrast, c.gamma, table);
        // The message names the settings and the entry, so a failing row can be told apart.
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(table[std::size_t(probes[k])], c.expected[std::size_t(k)])
                << "brightness " << c.brightness << " contrast " << c.contrast << " gamma " << c.gamma
                << " entry " << probes[k];
    }
}

TEST(ToneTable, FullRangeWithoutAMiddleLevelDoesNotBreak)
{
    // Degenerate levels (middle equal to the top) still give a table.
    TToneTable table;
    BuildToneTable(0, 0, 0, 255, 0, 200, 200, 0, table);
    EXPECT_EQ(table[200], 255);
    EXPECT_EQ(table[255], 255);
    EXPECT_EQ(table[0], 0);
}

TEST(ApplyToneTable, MapsEachChannelAndMakesOpaque)
{
    TToneTable table;
    // An inverting table makes every output channel easy to predict.
    for (int i = 0; i < 256; ++i)
        table[std::size_t(i)] = std::uint8_t(255 - i);
    const TBitmap32 source = NoisePicture(1013, 777, 8, true);  // large enough for both cores
    TBitmap32 dest;
    ApplyToneTable(dest, source, table);
    ASSERT_EQ(dest.Width(), source.Width());
    ASSERT_EQ(dest.Height(), source.Height());
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            const TColor32 p = source.Pixel(x, y);
            // Alpha is 255 in the result, whatever random alpha the source had.
            ASSERT_EQ(dest.Pixel(x, y), Color32(255 - RedOf(p), 255 - GreenOf(p), 255 - BlueOf(p), 255));
        }
}

TEST(ApplyToneTable, NeutralSettingsOnlyMove127)
{
    TToneTable table;
    BuildToneTable(0, 0, 0, table);
    TBitmap32 source(1, 1);
    source.SetPixel(0, 0, Color32(127, 126, 128, 40));
    ApplyToneTable(source, source, table);  // in place
    // Red 127 becomes 128, green 126 and blue 128 are untouched, and alpha 40 becomes 255.
    EXPECT_EQ(source.Pixel(0, 0), Color32(128, 126, 128, 255));
}

TEST(IsNeutralToneTable, OnlyTheTableOfUntouchedSlidersIsNeutral)
{
    const struct { int Brightness, Contrast, Gamma; bool Neutral; } cases[] = {
        {0, 0, 0, true}, {1, 0, 0, false}, {0, -1, 0, false}, {0, 0, 1, false}, {100, 100, 100, false}};
    for (const auto& c : cases) {
        TToneTable table;
        BuildToneTable(c.Brightness, c.Contrast, c.Gamma, table);
        EXPECT_EQ(IsNeutralToneTable(table), c.Neutral) << c.Brightness << " " << c.Contrast << " " << c.Gamma;
    }
    // The identity table is not the neutral one, because the neutral table moves 127 to 128.
    TToneTable identity;
    for (int i = 0; i < 256; ++i) identity[i] = std::uint8_t(i);
    EXPECT_FALSE(IsNeutralToneTable(identity));
}

}  // namespace
