// Spreading albums over discs: the plan, the parts of an album larger than a disc, and the
// numbered volume ids.
#include "span_plan.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// An album whose photos take the given sectors each (without web pages, as the plan counts
// them: the image's sectors and one for the photo's records).
std::unique_ptr<TAlbum> MakeAlbum(const std::string& title, const std::vector<int>& photoSectors) {
    auto album = std::make_unique<TAlbum>();
    album->Title = title;
    for (size_t i = 0; i < photoSectors.size(); ++i) {
        auto* photo = new TPhoto;
        photo->FileName = title + "-" + std::to_string(i) + ".jpg";
        photo->ImageSize = (photoSectors[i] - 1) * 2048;
        album->AddPhoto(photo);
    }
    return album;
}

constexpr TSpanCosts kDisc100{100, 0, false};

std::vector<std::vector<std::string>> DiscTitles(const TSpanPlan& plan) {
    std::vector<std::vector<std::string>> discs;
    for (const TPlannedDisc& disc : plan.Discs) {
        discs.emplace_back();
        for (const TPlannedAlbum& album : disc.Albums)
            discs.back().push_back(PlannedAlbumTitle(album));
    }
    return discs;
}

TEST(SpanPlanTest, TheCostsOfAPhotoAndAnAlbum) {
    const auto album = MakeAlbum("A", {5});
    EXPECT_EQ(PhotoSpanSectors(*album->Project.PhotoAt(0), false), 5);
    EXPECT_EQ(AlbumSpanSectors(*album, false), 2);
    album->Project.PhotoAt(0)->Caption = std::string(1000, 'c');
    EXPECT_GT(PhotoSpanSectors(*album->Project.PhotoAt(0), true),
              PhotoSpanSectors(*album->Project.PhotoAt(0), false) + 2)
        << "its page names the caption three times";
}

// Largest first, each on the first disc with room: 58+38 and 48+28+18 (with 2 sectors each for
// the albums' own records) fill two discs of 100 exactly, where the albums' order would take three.
TEST(SpanPlanTest, AlbumsFillTheDiscsWithoutBeingSplit) {
    std::vector<std::unique_ptr<TAlbum>> albums;
    for (const auto& [title, sectors] : std::vector<std::pair<std::string, int>>{
             {"A", 58}, {"B", 48}, {"C", 38}, {"D", 28}, {"E", 18}})
        albums.push_back(MakeAlbum(title, {sectors / 2, sectors - sectors / 2}));
    std::vector<const TAlbum*> given;
    for (const auto& album : albums)
        given.push_back(album.get());
    const TSpanPlan plan = PlanDiscs(given, kDisc100);
    ASSERT_EQ(plan.Error, "");
    EXPECT_EQ(DiscTitles(plan),
              (std::vector<std::vector<std::string>>{{"A", "C"}, {"B", "D", "E"}}));
    for (const TPlannedDisc& disc : plan.Discs)
        EXPECT_EQ(disc.Sectors, 100);

    const TSpanPlan one = PlanDiscs({given[3], given[4]}, kDisc100);
    EXPECT_EQ(DiscTitles(one), (std::vector<std::vector<std::string>>{{"D", "E"}}));
    EXPECT_TRUE(PlanDiscs({}, kDisc100).Discs.empty());
}

TEST(SpanPlanTest, AnAlbumLargerThanADiscIsCutIntoNumberedParts) {
    // 2 + 10 x 30 sectors: three photos to a disc of 100, so four parts; the last part (one
    // photo) shares a disc with the small album.
    const auto big = MakeAlbum("Big", std::vector<int>(10, 30));
    const auto small = MakeAlbum("Small", {20});
    const TSpanPlan plan = PlanDiscs({small.get(), big.get()}, kDisc100);
    ASSERT_EQ(plan.Error, "");
    EXPECT_EQ(
        DiscTitles(plan),
        (std::vector<std::vector<std::string>>{
            {"Small", "Big (4 of 4)"}, {"Big (1 of 4)"}, {"Big (2 of 4)"}, {"Big (3 of 4)"}}));
    std::map<int, int> photosOfPart;
    for (const TPlannedDisc& disc : plan.Discs) {
        EXPECT_LE(disc.Sectors, 100);
        for (const TPlannedAlbum& album : disc.Albums)
            if (album.Album == big.get()) {
                EXPECT_EQ(album.FirstPhoto, (album.Part - 1) * 3);
                photosOfPart[album.Part] = album.PhotoCount;
            }
    }
    EXPECT_EQ(photosOfPart, (std::map<int, int>{{1, 3}, {2, 3}, {3, 3}, {4, 1}}));

    TAlbumList parts;
    const std::vector<const TAlbum*> second = PlannedDiscAlbums(plan.Discs[2], parts);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->Title, "Big (2 of 4)");
    ASSERT_EQ(second[0]->Project.PhotoCount(), 3);
    EXPECT_EQ(second[0]->Project.PhotoAt(0)->FileName, "Big-3.jpg");
    EXPECT_EQ(parts.size(), 1u);
    const std::vector<const TAlbum*> first = PlannedDiscAlbums(plan.Discs[0], parts);
    EXPECT_EQ(first[0], small.get()) << "a whole album is itself";
}

TEST(SpanPlanTest, WhatCannotBePlannedIsSaid) {
    const auto album = MakeAlbum("Huge", {10, 120});
    EXPECT_EQ(PlanDiscs({album.get()}, kDisc100).Error,
              "The photo Huge-1.jpg of the album \"Huge\" is larger than a disc.");
    EXPECT_EQ(PlanDiscs({album.get()}, TSpanCosts{100, 100, false}).Error,
              "A disc of that size cannot even hold the viewer and the catalogue.");
}

TEST(SpanPlanTest, VolumeIdsCarryTheNumberWithinThirtyTwoCharacters) {
    const struct {
        std::string Title;
        int Number, Count;
        std::string Id;
    } cases[] = {
        {"Summer 2004", 2, 3, "Summer 2004 2 of 3"},
        {"", 1, 2, "Fotolark 1 of 2"},
        {std::string(32, 'A'), 1, 3, std::string(25, 'A') + " 1 of 3"},
        {"Grüße aus Köln, Sommer 2004 ....", 10, 12, "Grüße aus Köln, Sommer 10 of 12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpanVolumeId(c.Title, c.Number, c.Count), c.Id) << c.Title;
}

} // namespace
