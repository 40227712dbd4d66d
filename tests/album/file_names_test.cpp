// Names stored in albums: only their file-name part is used, and a damaged one names no file.
#include "file_names.h"

#include <gtest/gtest.h>

TEST(FileNames, StoredNamesKeepOnlyTheirFileNamePart) {
    // Each stored name is paired with the file name expected from it, and an empty expected name
    // means the stored name names no file. "sub/.." and "Images/" end in a part that is not a
    // file. The NUL case is built with an explicit length of 7 so that the NUL is kept inside the
    // string.
    const struct { std::string stored, name; } cases[] = {
        {"beach.jpg", "beach.jpg"},
        {"../../x.jpg", "x.jpg"},
        {"/etc/passwd", "passwd"},
        {"..jpg", "..jpg"},
        {"back\\slash.jpg", "back\\slash.jpg"},  // an ordinary character here
        {"", ""},
        {".", ""},
        {"..", ""},
        {"sub/..", ""},
        {"Images/", ""},
        {std::string("a\0b.jpg", 7), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StoredFileName(c.stored), c.name) << c.stored;
        // StoredFilePath joins the base folder and the kept name with a slash, and gives an empty
        // path whenever the kept name is empty.
        EXPECT_EQ(StoredFilePath("/base/Images", c.stored), c.name.empty() ? "" : "/base/Images/" + c.name) << c.stored;
    }
}

// Only a dot after the last slash starts an extension, so "v1.5/picture" gets ".jpg" appended.
// Case differences in jpg and jpeg are accepted as they stand.
TEST(FileNames, PicturesOfOtherFormatsGetAJpegName) {
    const struct { std::string name, jpeg; } cases[] = {
        {"scan.bmp", "scan.jpg"},
        {"beach.JPG", "beach.JPG"},
        {"beach.jpeg", "beach.jpeg"},
        {"icon.Ico", "icon.jpg"},
        {"noextension", "noextension.jpg"},
        {"v1.5/picture", "v1.5/picture.jpg"},
        {"photo.jpg.bmp", "photo.jpg.jpg"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithJpegExtension(c.name), c.jpeg) << c.name;
}
