// Writes the disc's content tree into a zip file for sending: the same files, names and bytes
// as on the disc, JPEG photos stored as they are (they do not shrink), the other files
// deflated. The zip is made under a temporary name beside the target, flushed, read back
// with Verify, and renamed over the target only when complete.
#pragma once

#include "export_job.h"

#include <string>

class TZipWriter : public TExportJob {
public:
    explicit TZipWriter(std::string target) : FTarget(std::move(target)) {}
    ~TZipWriter() override { EndJob(); }
    std::string Destination() const override { return FTarget; }

    // The names (for unpacking on any computer) and the free space beside the target. Whether
    // the target would replace an input is ImageTargetRefusal's question.
    std::string Check(const TTreeListing& listing) const override;

protected:
    std::string Run(const TTreeListing& listing) override;

private:
    std::string WriteZip(const std::string& path, const TTreeListing& listing);
    std::string VerifyZip(const std::string& path, const TTreeListing& listing);

    std::string FTarget;
};

// Whether a file of this name is stored rather than deflated.
bool StoredInZip(const std::string& path);
