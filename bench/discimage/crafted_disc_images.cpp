// Writes, with the program's own disc writer, the two hostile images the compare benchmark
// checks --compare on:
//   deep.iso   about 4 MB: 60 nested folders of 110-character names (3 bytes each in UTF-8)
//              holding tens of thousands of files with short names, so that every whole path
//              would be some 20 KB;
//   names.iso  about 7 MB: a catalogue of one album listing 160,000 photo names.
// usage: crafted_disc_images FOLDER
#include "album_records.h"
#include "mcdburner.h"

#include <future>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

std::shared_ptr<const std::string> Catalogue(int photos) {
    TAlbum album;
    album.Title = "Crafted";
    album.AlbumFile = "crafted.alb";
    for (int n = 0; n < photos; ++n) {
        auto* photo = new TPhoto;
        photo->FileName = "p" + std::to_string(1000000 + n) + ".jpg";
        album.AddPhoto(photo);
    }
    std::ostringstream out(std::ios::binary);
    WriteAlbumCatalogue(out, {&album});
    return std::make_shared<const std::string>(out.str());
}

bool Write(TMCDBurner& burner, const std::string& path) {
    std::promise<std::string> done;
    burner.OnWriteDone = [&](TMCDBurner*, const std::string& error) { done.set_value(error); };
    burner.PrepareImage(true);
    burner.WriteISOFile(path);
    const std::string error = done.get_future().get();
    burner.WaitForJob();
    if (!error.empty()) std::cerr << path << ": " << error << "\n";
    return error.empty();
}

bool WriteDeep(const std::string& path) {
    TMCDBurner burner;
    burner.JolietFileSystem = true;
    burner.ClearTree();
    std::string folder;
    for (int level = 0; level < 60; ++level) {
        std::string name = std::to_string(level);
        while (name.size() < 110 * 3) name += "\u20AC";  // three bytes in UTF-8
        folder += "\\" + name.substr(0, std::to_string(level).size() + 3 * (110 - std::to_string(level).size()));
    }
    burner.CreateDirPath(folder);
    const auto empty = std::make_shared<const std::string>();
    for (int n = 0; n < 40000; ++n) burner.InsertData(folder, std::to_string(n), empty);
    burner.InsertData("\\", "Albums.dat", Catalogue(1));
    return Write(burner, path);
}

bool WriteNames(const std::string& path) {
    TMCDBurner burner;
    burner.JolietFileSystem = true;
    burner.ClearTree();
    burner.CreateDirPath("\\Images");
    burner.CreateDirPath("\\Thumbs");
    burner.InsertData("\\", "Albums.dat", Catalogue(160000));
    return Write(burner, path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: crafted_disc_images FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    return WriteDeep(folder + "/deep.iso") && WriteNames(folder + "/names.iso") ? 0 : 1;
}
