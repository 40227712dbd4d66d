// The volume reader on trees the writer makes: deep folders of long names are found level by
// level, and each file's path is made again from its folders when asked for.
#include "disc_test_support.h"
#include "disc_volume.h"

#include <gtest/gtest.h>

namespace {

TEST(DiscVolumeTest, DeepFoldersOfLongNamesAreFoundLevelByLevel) {
    TScratchDir scratch;
    TMCDBurner burner;
    burner.JolietFileSystem = true;
    burner.ClearTree();
    std::string folder;
    for (int level = 0; level < 60; ++level) {
        std::string name = std::to_string(level);
        for (size_t i = name.size(); i < 110; ++i) name += "\u00E9";  // two bytes in UTF-8
        folder += "\\" + name;
    }
    ASSERT_NE(burner.CreateDirPath(folder), nullptr);
    const auto data = std::make_shared<const std::string>("photo");
    for (const char* name : {"x.jpg", "NOTES"}) burner.InsertData(folder, name, data);
    burner.InsertData("\\", "Albums.dat", data);
    const std::string iso = scratch.Path() + "/deep.iso";
    ASSERT_EQ(WriteImage(burner, iso), "");

    TImageFileBlocks blocks(iso);
    TDiscVolume volume;
    std::string error;
    ASSERT_TRUE(ReadDiscVolume(blocks, 0, volume, error)) << error;
    EXPECT_EQ(volume.FileCount(), 3u);
    // Found files by their path as the disc has it; "" for none.
    const struct {
        std::string Folder, Name, Path;
    } cases[] = {
        {folder, "x.jpg", folder + "\\x.jpg"},
        {folder, "X.JPG", folder + "\\x.jpg"},
        {folder, "NOTES", folder + "\\NOTES"},
        {"\\", "albums.dat", "\\Albums.dat"},
        {"", "Albums.dat", "\\Albums.dat"},
        {folder, "y.jpg", ""},
        {folder.substr(0, folder.rfind('\\')), "x.jpg", ""},
        {"\\Images", "x.jpg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TVolumeFile* file = volume.Find(c.Folder, c.Name);
        ASSERT_EQ(file != nullptr, !c.Path.empty());
        if (!file) continue;
        EXPECT_EQ(file->Size, 5u);
        EXPECT_EQ(volume.PathOf(*file), c.Path);
    }
}

} // namespace
