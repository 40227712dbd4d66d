/*
 * Adapts a SCSI drive to TBlockSource, with the request limit fetched once at construction.
 */
#include "drive_blocks.h"

#include "drive_reads.h"

TDriveBlocks::TDriveBlocks(TSCSIDevice& device)
    : FDevice(device), FMaxReadBlocks(ReadBlocksPerRequest(device)) {}

bool TDriveBlocks::Read(uint32_t first, uint32_t count, char* buffer) {
    return ReadWhenReady(FDevice, first, static_cast<uint16_t>(count), reinterpret_cast<uint8_t*>(buffer));
}

uint32_t LastSessionStart(TSCSIDevice& device) {
    uint8_t answer[12] = {};
    if (!device.ReadTOC(1, false, 0, answer, sizeof answer)) return 0;
    // The start address of the last session, in bytes 8 to 11 of the response, big-endian.
    return uint32_t(answer[8]) << 24 | answer[9] << 16 | answer[10] << 8 | answer[11];
}
