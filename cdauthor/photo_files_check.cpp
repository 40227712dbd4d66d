/*
 * Compares each photo's image and thumbnail on a disc volume with the files in the albums'
 * folders, keeping one result pair per file name. Plan registers names, and Run compares every
 * registered photo not yet done in the order the files lie on the disc. Check returns a photo's
 * result and compares it on the spot when Run has not covered it. CompareFile settles cheap tests
 * first (name, presence, recorded damage, size) and reads both files only when those pass.
 */
#include "photo_files_check.h"

#include "file_names.h"
#include "photo_disc_name.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

} // namespace

void TPhotoFilesCheck::Plan(const TPhoto& photo) {
    // A name planned twice is kept once.
    FPhotos.try_emplace(photo.FileName);
}

void TPhotoFilesCheck::Run() {
    struct TJob {
        uint32_t Start;
        std::pair<const std::string, TPhotoFiles>* Photo;
        bool Thumb;
    };
    std::vector<TJob> jobs;
    jobs.reserve(2 * FPhotos.size());
    for (auto& photo : FPhotos) {
        if (photo.second.Done) continue;
        for (const bool thumb : {false, true}) {
            const TVolumeFile* file = DiscFile(photo.first, thumb);
            // A file not on the disc gets block 0 and sorts first; its comparison reads no disc
            // blocks.
            jobs.push_back({file ? file->Start : 0, &photo, thumb});
        }
    }
    // Sorting by start block lets the disc be read in the order its files lie.
    std::sort(jobs.begin(), jobs.end(), [](const TJob& a, const TJob& b) { return a.Start < b.Start; });
    for (const TJob& job : jobs) {
        TPhotoFiles& files = job.Photo->second;
        (job.Thumb ? files.Thumb : files.Image) = CompareFile(job.Photo->first, job.Thumb);
        files.Done = true;
    }
}

TPhotoCheck TPhotoFilesCheck::Check(const TPhoto& photo) {
    TPhotoFiles& files = FPhotos[photo.FileName];
    if (!files.Done) files = {CompareFile(photo.FileName, false), CompareFile(photo.FileName, true), true};
    // The image's result wins unless it is equal; then the thumbnail's result decides.
    const TFile& first = files.Image.Match != TPhotoMatch::pmEqual ? files.Image : files.Thumb;
    return {photo.FileName, first.Match, first.Detail};
}

const TVolumeFile* TPhotoFilesCheck::DiscFile(const std::string& name, bool thumb) const {
    // The lookup uses the name as read back, since the tree's Joliet names may have replaced
    // characters of the photo's own name.
    return FVolume.Find(thumb ? "\\Thumbs" : "\\Images", PhotoDiscNameAsRead(name));
}

// The disc file against the local one, block group by block group. Only a file of the image
// or thumbnail folder is opened, whatever the name holds.
TPhotoFilesCheck::TFile TPhotoFilesCheck::CompareFile(const std::string& name, bool thumb) {
    const std::string what = thumb ? "thumbnail" : "image";
    if (StoredFileName(name).empty()) return {TPhotoMatch::pmDifferent, "its name cannot be a file's"};
    const TVolumeFile* file = DiscFile(name, thumb);
    const std::string localPath = StoredFilePath(thumb ? FFolders.ThumbDir : FFolders.ImageDir, name);
    const bool local = IsRegularFile(localPath);
    if (!file)
        return {TPhotoMatch::pmMissingFromDisc,
                "the " + what + (local ? " is not on the disc" : " is missing from the albums' folder too")};
    if (!local) return {TPhotoMatch::pmMissingFromAlbums, "the " + what + " file " + localPath + " is missing"};
    if (file->Damage) return {TPhotoMatch::pmUnreadable, "the " + what + " cannot be read: " + file->Damage};
    std::ifstream in(localPath, std::ios::binary | std::ios::ate);
    if (!in) return {TPhotoMatch::pmMissingFromAlbums, "the " + what + " file " + localPath + " cannot be opened"};
    // A size that differs settles the answer without reading a block.
    if (static_cast<uint64_t>(in.tellg()) != file->Size) return {TPhotoMatch::pmDifferent, "the " + what + " differs"};
    in.seekg(0);
    FDiscBytes.resize(size_t(FSource.MaxReadBlocks()) * 2048);
    FLocalBytes.resize(FDiscBytes.size());
    uint32_t unreadable = 0;
    bool differs = false;
    for (uint64_t done = 0; done < file->Size;) {
        const uint64_t bytes = std::min<uint64_t>(FDiscBytes.size(), file->Size - done);
        // Rounds up to whole blocks: with a 65536-byte buffer, a 5000-byte file is one chunk of 3
        // blocks, so 6144 bytes are read and 5000 compared.
        const auto blocks = static_cast<uint32_t>((bytes + 2047) / 2048);
        const uint32_t bad =
            ReadRetrying(FSource, file->Start + static_cast<uint32_t>(done / 2048), blocks, FDiscBytes.data());
        // The local file is read even for a chunk with bad blocks, to keep it in step with the
        // disc; such a chunk is not compared.
        in.read(FLocalBytes.data(), static_cast<std::streamsize>(bytes));
        unreadable += bad;
        if (!bad && (!in || std::memcmp(FDiscBytes.data(), FLocalBytes.data(), bytes) != 0)) differs = true;
        done += bytes;
    }
    // Unreadable blocks outrank a difference found elsewhere in the file.
    if (unreadable > 0)
        return {TPhotoMatch::pmUnreadable, "the " + what + " has " + std::to_string(unreadable) +
                                               (unreadable == 1 ? " unreadable block" : " unreadable blocks")};
    if (differs) return {TPhotoMatch::pmDifferent, "the " + what + " differs"};
    return {};
}
