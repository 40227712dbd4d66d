// libFuzzer target for the marker an earlier export leaves in its folder: a USB stick may come
// from anywhere, so its marker is outside data. The input becomes the marker of a small folder
// (a file, a sub-folder, a link leading out of it); whatever it lists, only plain files inside the
// folder are taken as the earlier export's own.
#include "export_marker.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// The folder of the fuzzed export and, beside it, a file no marker may claim.
struct TFuzzFolders {
    std::string Root;
    std::string Export;

    TFuzzFolders() {
        char pattern[] = "/tmp/export-marker-fuzz-XXXXXX";
        Root = ::mkdtemp(pattern);
        Export = Root + "/Albums";
        fs::create_directories(Export + "/Images");
        std::ofstream(Export + "/index.html") << "page";
        std::ofstream(Root + "/outside.jpg") << "not the export's";
        fs::create_symlink(Root, Export + "/up");
    }
    ~TFuzzFolders() {
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }
};

TFuzzFolders& Folders() {
    static TFuzzFolders folders;
    return folders;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TFuzzFolders& folders = Folders();
    {
        std::ofstream marker(folders.Export + "/" + kExportMarker,
                             std::ios::binary | std::ios::trunc);
        marker.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::set<std::string> files;
    ReadExportMarker(folders.Export, files);
    for (const std::string& file : files)
        if (file != "index.html") std::abort();
    return 0;
}
