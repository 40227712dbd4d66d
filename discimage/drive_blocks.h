// The blocks of the disc in a drive, for the volume reader.
#pragma once

#include "disc_volume.h"
#include "scsi_device.h"

// READ (10) from the selected drive, waiting while it is not ready.
class TDriveBlocks : public TBlockSource {
public:
    explicit TDriveBlocks(TSCSIDevice& device);
    bool Read(uint32_t first, uint32_t count, char* buffer) override;
    uint32_t MaxReadBlocks() const override { return FMaxReadBlocks; }

private:
    TSCSIDevice& FDevice;
    uint32_t FMaxReadBlocks;
};

// The first block of the last session of the disc in the drive (READ TOC format 1); 0 when the
// drive does not say.
uint32_t LastSessionStart(TSCSIDevice& device);
