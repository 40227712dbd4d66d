// Writes the disc's content tree into a folder (on a USB stick, a memory card, a shared drive)
// with the same files, names and bytes as on the disc.
//
// It never replaces a file it did not write: the folder is new, empty, or an earlier export,
// which a marker file lists (kExportMarker, holding every file that export wrote). Each file
// goes to a temporary name first and takes its own name only when complete, so an aborted or
// failed job leaves no half-written file under a final name. Every file is flushed to the
// drive (and read back with Verify) before the job reports success.
#pragma once

#include "export_job.h"
#include "export_marker.h"

#include <set>
#include <string>

// What a folder holds of an earlier export: the files the marker lists.
struct TEarlierExport {
    bool FolderExists = false;
    // The files its marker lists that are still plain files inside the folder (no line of a
    // marker leads out of it, also not through a link), by relative path.
    std::set<std::string> Files;
};

class TFolderWriter : public TExportJob {
public:
    explicit TFolderWriter(std::string folder) : FFolder(std::move(folder)) {}
    ~TFolderWriter() override { EndJob(); }
    std::string Destination() const override { return FFolder; }

    // The names, the folder itself (new, empty or an earlier export without files of others in
    // the way) and the free space.
    std::string Check(const TTreeListing& listing) const override;

protected:
    std::string Run(const TTreeListing& listing) override;

private:
    std::string WriteFile(const TListedFile& file);
    int CopyInKernel(const TListedFile& file, int fd, const std::string& target,
                     std::string& error);
    std::string FlushAndVerify(const TTreeListing& listing, int folder);
    std::string ReadBackProblem(const TListedFile& file, char* buffer);
    std::string WriteMarker(const std::set<std::string>& files) const;

    std::string FFolder; // without a final '/'
};

// Whether the folder (missing, empty or marked) may receive the listing; fills `earlier`.
std::string ExistingFolderProblem(const std::string& folder, const TTreeListing& listing,
                                  TEarlierExport& earlier);

// Whether `freeBytes` on a drive of `clusterSize` byte clusters hold the listing, counting the
// clusters of the files an earlier export leaves to be replaced (`reusedBytes`) as free.
std::string SpaceProblem(const std::string& place, const TTreeListing& listing, int64_t clusterSize,
                         int64_t freeBytes, int64_t reusedBytes);
