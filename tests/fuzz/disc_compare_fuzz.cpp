// libFuzzer entry: any bytes taken as a disc image must neither crash nor hang the volume
// reader and the check against the albums, nor make them take memory beyond the input's size.
// The albums are a base folder of one album made once, so that photos are really compared.
#include "album_records.h"
#include "disc_compare.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The input as a disc: blocks past its end cannot be read.
class TMemoryBlocks : public TBlockSource {
public:
    TMemoryBlocks(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
    bool Read(uint32_t first, uint32_t count, char* buffer) override {
        const uint64_t at = uint64_t(first) * 2048, bytes = uint64_t(count) * 2048;
        if (at + bytes > FSize) return false;
        std::memcpy(buffer, FData + at, bytes);
        return true;
    }
    uint32_t MaxReadBlocks() const override { return 16; }

private:
    const uint8_t* FData;
    size_t FSize;
};

std::string Base;

TStorageFolders MakeAlbums() {
    char pattern[] = "/tmp/disc-compare-fuzz-XXXXXX";
    Base = mkdtemp(pattern);
    std::atexit([] { std::filesystem::remove_all(Base); });
    const std::string base = Base + "/";
    const TStorageFolders folders{base + "Albums/", base + "Images/", base + "Albums/Thumbs/"};
    std::filesystem::create_directories(folders.ThumbDir);
    std::filesystem::create_directories(folders.ImageDir);
    TAlbum album;
    album.Title = "Holidays";
    album.AlbumFile = "album0.alb";
    auto* photo = new TPhoto;
    photo->FileName = "a.jpg";
    album.AddPhoto(photo);
    album.SaveToFile(folders.AlbumDir + album.AlbumFile);
    std::ofstream(folders.ImageDir + "a.jpg") << "image";
    std::ofstream(folders.ThumbDir + "a.jpg") << "thumb";
    return folders;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TStorageFolders folders = MakeAlbums();
    TMemoryBlocks source(data, size);
    TDiscVolume volume;
    std::string error;
    if (!ReadDiscVolume(source, 0, volume, error)) return 0;
    TDiscCheck check;
    size_t reported = 0;
    const auto report = [&](const TAlbumCheck& album) { reported += AlbumCheckReport(album, true).size(); };
    if (CompareDiscWithAlbums(source, volume, folders, report, check, error) && DiscCheckSummary(check).empty())
        std::abort();
    return 0;
}
