/*
 * Emulates an optical recorder that answers SCSI command blocks. Execute first lets Precheck
 * report a pending unit attention, an open tray, a missing medium or one of the configured
 * countdown faults, then dispatches on the operation code. Reporting commands build a TAnswer and
 * pass it to Reply, which trims it to the allocation and buffer lengths. Recording commands check
 * the request against the TDisc model and against the write parameters page last set by MODE
 * SELECT, then put the data in the store: the content file, the image file, an unlinked temporary
 * file, or, for a hashing drive, only a running digest. Errors come back as fixed-format sense, or
 * as the outcome {0, true} when the data buffer is missing or too short.
 */
#include "virtual_drive.h"

#include "big_endian.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vrec {

namespace {

// Every transfer and file offset uses 2048-byte blocks, so block N lives at byte N * 2048 of the
// store.
constexpr uint32_t BlockSize = 2048;

// Sense keys and the additional sense codes the drive reports.
constexpr uint8_t NotReady = 0x02, MediumError = 0x03, IllegalRequest = 0x05, UnitAttention = 0x06;

// Covers the two ready checks and the operation codes that Execute sends to medium handlers:
// format, capacities, read, write, cache, TOC, disc and track information, reservation, OPC, close
// and DVD structure. Only these codes are refused without a disc or while a countdown fault runs.
bool NeedsMedium(uint8_t OpCode)
{
    switch (OpCode) {
    case 0x00: case 0x01: case 0x04: case 0x23: case 0x28: case 0x2A: case 0x35: case 0x43: case 0x51:
    case 0x52: case 0x53: case 0x54: case 0x5B: case 0xBF:
        return true;
    default:
        return false;
    }
}

// A content file wins and is opened read-only; otherwise an image file is created or truncated for
// writing. A failed open returns -1, and the drive then has no store.
int OpenStore(const std::string& ImageFile, const std::string& ContentFile)
{
    if (!ContentFile.empty())
        return open(ContentFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (!ImageFile.empty())
        return open(ImageFile.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The temporary file is unlinked at once, so it vanishes when its descriptor is closed.
    char name[] = "/tmp/vrec-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0)
        unlink(name);
    return fd;
}

}  // namespace

TOutcome Good()
{
    return TOutcome{};
}

// Only the sense key, the additional sense code and its qualifier vary; the rest of the
// fixed-format sense stays zero.
TOutcome CheckCondition(uint8_t Key, uint8_t ASC, uint8_t ASCQ)
{
    TOutcome outcome;
    outcome.TargetStatus = 0x02;
    outcome.Sense[0] = 0x70;  // current error, fixed format
    outcome.Sense[2] = Key;
    outcome.Sense[7] = 10;    // additional sense length
    outcome.Sense[12] = ASC;
    outcome.Sense[13] = ASCQ;
    return outcome;
}

TOutcome Busy()
{
    TOutcome outcome;
    outcome.TargetStatus = 0x08;
    return outcome;
}

TVirtualDrive::TVirtualDrive(const TDriveConfig& Config) : FConfig(Config)
{
    // An unknown medium name gives an empty drive instead of failing construction.
    if (!FDisc.Load(FConfig.Medium))
        FDisc.Load("none");
    // A capacity override is ignored when the drive is empty.
    if (FConfig.Blocks && FDisc.Present())
        FDisc.SetCapacity(FConfig.Blocks);
    // Only a digest is kept of what a hashing drive records; a drive with content reads it.
    if (FConfig.HashFile.empty() || !FConfig.ContentFile.empty())
        FStore = OpenStore(FConfig.ImageFile, FConfig.ContentFile);
    if (!FConfig.ContentFile.empty()) {
        const off_t size = FStore >= 0 ? lseek(FStore, 0, SEEK_END) : 0;
        // The content's length is rounded up to whole blocks: 5000 bytes give (5000 + 2047) / 2048
        // = 3 blocks. A content file that failed to open counts as 0 bytes.
        FDisc.LoadRecorded(uint32_t((size + BlockSize - 1) / BlockSize));
    }
    // A drive holding such a disc can write it.
    FConfig.PlusR = FConfig.PlusR || FDisc.IsDVDPlusR();
    FConfig.BD = FConfig.BD || FDisc.IsBluRay();
    // The countdown faults are copied, so FConfig keeps the configured numbers while these copies
    // run down.
    FUnitAttention = FConfig.UnitAttention;
    FNotReady = FConfig.NotReady;
    FBusyWrites = FConfig.BusyWrites;
    FLongWrites = FConfig.LongWrites;
    FBusyReads = FConfig.BusyReads;
    FReadSpeed = FConfig.MaxReadKBs;
    FWriteSpeed = FConfig.MaxWriteKBs;
    // The write parameters start as the page built for page control 2, until MODE SELECT replaces
    // them.
    TAnswer page = WriteParametersPage(2);
    std::copy_n(page.begin(), FWriteParameters.size(), FWriteParameters.begin());
}

TVirtualDrive::~TVirtualDrive()
{
    // The digest file is written once more, so it also covers whatever was recorded after the last
    // SYNCHRONIZE CACHE.
    SaveDigest();
    if (FStore >= 0)
        close(FStore);
}

// A pending unit attention comes first and is reported once, except to INQUIRY and REQUEST SENSE,
// which leave it pending. The tray, the disc and the countdowns are checked only for commands that
// need a medium. Each countdown fails one command per unit, and a later one only runs down after
// the earlier ones reach zero: NotReady 2 and FFinalizing 3 fail five medium commands, first two
// "becoming ready", then three "long write".
std::optional<TOutcome> TVirtualDrive::Precheck(uint8_t OpCode)
{
    const bool reportsConditions = OpCode == 0x12 || OpCode == 0x03;  // INQUIRY, REQUEST SENSE
    if (FUnitAttention && !reportsConditions) {
        FUnitAttention = false;
        return CheckCondition(UnitAttention, 0x28, 0x00);  // medium may have changed
    }
    if (!NeedsMedium(OpCode))
        return std::nullopt;
    if (FTrayOpen)
        return CheckCondition(NotReady, 0x3A, 0x02);
    if (!FDisc.Present())
        return CheckCondition(NotReady, 0x3A, 0x00);
    if (FNotReady > 0) {
        --FNotReady;
        return CheckCondition(NotReady, 0x04, 0x01);  // becoming ready
    }
    if (FFinalizing > 0) {
        --FFinalizing;
        return CheckCondition(NotReady, 0x04, 0x08);  // long write in progress
    }
    if (FFormatting > 0) {
        --FFormatting;
        return CheckCondition(NotReady, 0x04, 0x04);  // format in progress
    }
    return std::nullopt;
}

// Copies the smallest of the three lengths: a 36-byte answer, an allocation of 96 and a 255-byte
// buffer copy 36 bytes. An allocation of 0 succeeds even without a buffer.
TOutcome TVirtualDrive::Reply(const TAnswer& Answer, uint32_t AllocationLength, uint8_t* Data, uint32_t Length)
{
    uint32_t count = std::min<uint32_t>({uint32_t(Answer.size()), AllocationLength, Length});
    if (count > 0 && !Data)
        return TOutcome{0, true, {}};
    std::copy_n(Answer.begin(), count, Data);
    return Good();
}

// The allocation length is read from bytes 7-8 for the 10-byte reporting commands and from bytes
// 3-4 for INQUIRY; through Reply, no answer is longer than the host asked for.
TOutcome TVirtualDrive::Execute(const uint8_t* Cdb, uint8_t* Data, uint32_t Length)
{
    const uint8_t op = Cdb[0];
    if (auto early = Precheck(op))
        return *early;
    switch (op) {
    case 0x00:  // TEST UNIT READY
    case 0x01:  // REZERO UNIT
        return Good();
    case 0x03:
        return RequestSense(Cdb, Data, Length);
    case 0x04:
        return FormatUnit(Cdb, Data, Length);
    case 0x23:
        return ReadFormatCapacities(Cdb, Data, Length);
    case 0x12:
        if (Cdb[1] & 0x01)  // no vital product data pages
            return CheckCondition(IllegalRequest, 0x24, 0x00);
        return Reply(InquiryData(), GetBE16(Cdb + 3), Data, Length);
    case 0x1B:
        return StartStop(Cdb);
    case 0x1E:  // PREVENT/ALLOW MEDIUM REMOVAL
        // Only bit 0 counts. While removal is prevented, StartStop refuses to eject.
        FPrevented = Cdb[4] & 0x01;
        return Good();
    case 0x28:
        return Read(Cdb, Data, Length);
    case 0x2A:
        return Write(Cdb, Data, Length);
    case 0x35:
        return SynchronizeCache(Cdb);
    case 0x43: {
        // The format is in the low four bits of byte 2 and the time-format bit in byte 1. TocData
        // returns an empty answer for a format it cannot give.
        uint8_t format = Cdb[2] & 0x0F;
        TAnswer toc = TocData(format, Cdb[1] & 0x02);
        if (toc.empty())
            return CheckCondition(IllegalRequest, 0x24, 0x00);
        return Reply(toc, GetBE16(Cdb + 7), Data, Length);
    }
    case 0x46:
        if (!FConfig.GetConfiguration)
            return CheckCondition(IllegalRequest, 0x20, 0x00);
        return Reply(ConfigurationData(Cdb[1] & 0x03, GetBE16(Cdb + 2)), GetBE16(Cdb + 7), Data, Length);
    case 0x51:
        if ((Cdb[1] & 0x07) != 0)  // only standard disc information
            return CheckCondition(IllegalRequest, 0x24, 0x00);
        return Reply(DiscInformation(), GetBE16(Cdb + 7), Data, Length);
    case 0x52: {
        auto info = TrackInformation(Cdb[1] & 0x03, GetBE32(Cdb + 2));
        if (!info)
            return CheckCondition(IllegalRequest, 0x24, 0x00);
        return Reply(*info, GetBE16(Cdb + 7), Data, Length);
    }
    case 0x53:
        return ReserveTrack(Cdb);
    case 0x54:  // SEND OPC INFORMATION
        // The command is accepted without effect on any writable medium.
        if (!FDisc.IsSequentialRecordable() && !FDisc.IsRandomWritable())
            return CheckCondition(IllegalRequest, 0x30, 0x05);
        return Good();
    case 0x55:
        return ModeSelect(Cdb, Data, Length);
    case 0x5A:
        return ModeSense(Cdb, Data, Length);
    case 0x5B:
        return CloseTrackSession(Cdb);
    case 0x5C: {
        TAnswer capacity(12, 0);
        PutBE16(&capacity[0], 10);
        // A 2048 KB buffer reports 2097152 bytes, both as its size and as its free space.
        PutBE32(&capacity[4], uint32_t(FConfig.BufferKB) * 1024);
        PutBE32(&capacity[8], uint32_t(FConfig.BufferKB) * 1024);  // the buffer drains at once
        return Reply(capacity, GetBE16(Cdb + 7), Data, Length);
    }
    case 0xB6:
        return SetStreaming(Cdb, Data, Length);
    case 0xBB:
        return SetCDSpeed(Cdb);
    case 0xBF:
        return SendDVDStructure(Cdb, Data, Length);
    default:
        return CheckCondition(IllegalRequest, 0x20, 0x00);  // invalid command operation code
    }
}

// Checks the same conditions in the same order as Precheck, but only clears the unit attention.
// The countdowns are left alone, so asking for sense does not use them up.
TOutcome TVirtualDrive::RequestSense(const uint8_t* Cdb, uint8_t* Data, uint32_t Length)
{
    // Reports the current condition; autosense already delivered any earlier error.
    TOutcome state = Good();
    if (FUnitAttention) {
        FUnitAttention = false;
        state = CheckCondition(UnitAttention, 0x28, 0x00);
    } else if (FTrayOpen) {
        state = CheckCondition(NotReady, 0x3A, 0x02);
    } else if (!FDisc.Present()) {
        state = CheckCondition(NotReady, 0x3A, 0x00);
    } else if (FNotReady > 0) {
        state = CheckCondition(NotReady, 0x04, 0x01);
    } else if (FFinalizing > 0) {
        state = CheckCondition(NotReady, 0x04, 0x08);
    } else if (FFormatting > 0) {
        state = CheckCondition(NotReady, 0x04, 0x04);
    } else {
        // With nothing pending, a well-formed sense with key 0 is still returned.
        state = CheckCondition(0x00, 0x00, 0x00);  // NO SENSE
    }
    TAnswer sense(state.Sense.begin(), state.Sense.end());
    // For this command the allocation length is the single byte 4.
    return Reply(sense, Cdb[4], Data, Length);
}

TOutcome TVirtualDrive::ModeSense(const uint8_t* Cdb, uint8_t* Data, uint32_t Length)
{
    const uint8_t pageControl = Cdb[2] >> 6;
    const uint8_t page = Cdb[2] & 0x3F;
    // Page control 3 is refused, and 0 to 2 are passed on to the page builders.
    if (pageControl == 3)
        return CheckCondition(IllegalRequest, 0x39, 0x00);  // saving parameters not supported
    const bool failCapabilities = FConfig.FailPage2A == TPageFault::All ||
                                  (FConfig.FailPage2A == TPageFault::Defaults && pageControl == 2);
    TAnswer pages;
    auto append = [&](const TAnswer& p) { pages.insert(pages.end(), p.begin(), p.end()); };
    // Page 3Fh asks for every page, so a capabilities fault fails the whole request, not just that
    // page.
    if (page == 0x05 || page == 0x3F)
        append(WriteParametersPage(pageControl));
    if (page == 0x2A || page == 0x3F) {
        if (failCapabilities)
            return CheckCondition(IllegalRequest, 0x24, 0x00);
        append(CapabilitiesPage(pageControl));
    }
    // Page 30h is a fixed 4-byte page, offered only when Page30 is set. A request for it alone on
    // a drive without it fails at the empty check below.
    if ((page == 0x30 || page == 0x3F) && FConfig.Page30)
        append(TAnswer{0x30, 0x02, 0x00, 0x00});
    if (pages.empty())
        return CheckCondition(IllegalRequest, 0x24, 0x00);
    TAnswer answer(8, 0);  // mode parameter header (10), no block descriptors
    answer.insert(answer.end(), pages.begin(), pages.end());
    // The mode data length does not count its own two bytes: page 30h alone gives a 12-byte answer
    // with a length of 10.
    PutBE16(&answer[0], uint16_t(answer.size() - 2));
    return Reply(answer, GetBE16(Cdb + 7), Data, Length);
}

TOutcome TVirtualDrive::ModeSelect(const uint8_t* Cdb, const uint8_t* Data, uint32_t Length)
{
    if (!(Cdb[1] & 0x10))  // only page-format parameters
        return CheckCondition(IllegalRequest, 0x24, 0x00);
    const uint32_t listLength = GetBE16(Cdb + 7);
    // An empty parameter list changes nothing.
    if (listLength == 0)
        return Good();
    if (listLength > Length || !Data)
        return TOutcome{0, true, {}};
    if (listLength < 8)
        return CheckCondition(IllegalRequest, 0x1A, 0x00);
    // The header is 8 bytes. It holds either no block descriptor or one 8-byte descriptor, and the
    // page follows.
    const uint16_t descriptorLength = GetBE16(Data + 6);
    if (descriptorLength != 0 && descriptorLength != 8)
        return CheckCondition(IllegalRequest, 0x26, 0x00);
    const uint32_t at = 8 + descriptorLength;
    // The list must hold the page's two-byte header and its declared length. With no descriptor
    // and a 32h-byte page, that takes at least 8 + 2 + 50 = 60 bytes.
    if (listLength < at + 2 || listLength < at + 2 + Data[at + 1])
        return CheckCondition(IllegalRequest, 0x1A, 0x00);
    const uint8_t* page = Data + at;
    if ((page[0] & 0x3F) != 0x05 || page[1] < 0x32)  // only the write parameters page can be changed
        return CheckCondition(IllegalRequest, 0x26, 0x00);

    const uint8_t writeType = page[2] & 0x0F;
    const uint8_t multisession = page[3] >> 6;
    const uint8_t blockType = page[4] & 0x0F;
    // The accepted block types are 0-3, 7, 8 and 10-13. Write later demands 8 on media that use
    // the write parameters.
    const bool validBlockType = blockType <= 3 || blockType == 7 || blockType == 8 || (blockType >= 10 && blockType <= 13);
    const bool testWrite = page[2] & 0x10;
    const bool bufe = page[2] & 0x40;
    // Write types above 4 and multisession value 2 are refused. So are test writes and
    // buffer-underrun-free recording on a drive configured without them.
    if (writeType > 4 || multisession == 2 || !validBlockType || (testWrite && !FConfig.TestWrite) ||
        (bufe && !FConfig.BufferUnderrunFree))
        return CheckCondition(IllegalRequest, 0x26, 0x00);  // invalid field in parameter list

    // The page code and length are rewritten after the copy, so a PS bit or a longer declared
    // length in the request is not kept.
    std::copy_n(page, FWriteParameters.size(), FWriteParameters.begin());
    FWriteParameters[0] = 0x05;
    FWriteParameters[1] = 0x32;
    return Good();
}

TOutcome TVirtualDrive::StartStop(const uint8_t* Cdb)
{
    const bool loadEject = Cdb[4] & 0x02;
    const bool start = Cdb[4] & 0x01;
    // Without the load/eject bit, nothing changes.
    if (!loadEject)
        return Good();
    if (!start) {
        if (FPrevented)
            return CheckCondition(IllegalRequest, 0x53, 0x02);  // medium removal prevented
        FTrayOpen = true;
        return Good();
    }
    if (FTrayOpen) {
        FTrayOpen = false;
        // A new blank disc from the stack replaces the current one only when the tray was open,
        // discs remain, and the current disc's first track is written or reserved. Reloading an
        // untouched blank disc keeps it.
        if (FDiscNumber < FConfig.Discs && !FDisc.Tracks().empty() && FDisc.Tracks().front().Used())
            LoadNextDisc();
        // The disc in the tray may be another one now.
        FUnitAttention = FDisc.Present();
    }
    // Loading with the tray already closed changes nothing.
    return Good();
}

void TVirtualDrive::LoadNextDisc()
{
    // The content file is not passed on, so every later disc is writable even after a read-only
    // first one.
    ++FDiscNumber;
    FDisc.Load(FConfig.Medium);
    if (FConfig.Blocks)
        FDisc.SetCapacity(FConfig.Blocks);
    // Disc N of the stack is recorded into the image file's name followed by "-N".
    if (!FConfig.HashFile.empty())
        return;
    // On a hashing drive only the disc changes, and this leaves the digest as it is. Otherwise the
    // previous disc's file is closed before the next one is opened.
    if (FStore >= 0)
        close(FStore);
    // An image "/tmp/disc.iso" and disc number 2 give "/tmp/disc.iso-2". Without an image, a fresh
    // temporary file is used.
    FStore = OpenStore(FConfig.ImageFile.empty() ? std::string() : FConfig.ImageFile + "-" + std::to_string(FDiscNumber), "");
}

TOutcome TVirtualDrive::Write(const uint8_t* Cdb, const uint8_t* Data, uint32_t Length)
{
    // The faults are answered in a fixed order, before the request is checked: BUSY writes, then
    // "long write in progress", then the single BUSY for a chosen block.
    if (FBusyWrites > 0) {
        --FBusyWrites;
        return Busy();
    }
    if (FLongWrites > 0) {
        --FLongWrites;
        return CheckCondition(NotReady, 0x04, 0x08);
    }
    const uint32_t lba = GetBE32(Cdb + 2);
    const uint32_t blocks = GetBE16(Cdb + 7);
    // With BusyAtLba 100, a write of 32 blocks at 80 covers it, so that write, and only the first
    // such write, is answered BUSY.
    if (!FBusyAtLbaSeen && FConfig.BusyAtLba >= lba && FConfig.BusyAtLba < int64_t(lba) + blocks) {
        FBusyAtLbaSeen = true;
        return Busy();
    }
    // A zero-length write succeeds without touching the disc, even on an unformatted or full
    // medium.
    if (blocks == 0)
        return Good();
    if (Length < blocks * BlockSize || !Data)
        return TOutcome{0, true, {}};
    if (!FDisc.Formatted())
        return CheckCondition(NotReady, 0x30, 0x10);  // medium not formatted
    if (uint64_t(lba) + blocks > FDisc.Capacity())
        return CheckCondition(IllegalRequest, 0x21, 0x00);

    if (FDisc.IsSequentialRecordable()) {
        const TTrack* open = FDisc.OpenTrack();
        if (!open)
            return CheckCondition(IllegalRequest, 0x21, 0x02);
        // DVD+R and BD-R have no write type: they are written at the next writable address.
        const uint8_t type = WriteType();
        // CD media take write types 1 or 2, DVD-R and DVD-RW take 0 or 2, and DVD+R and BD-R take
        // any.
        const bool typeFits = FDisc.IsPlusOrBDR() ? true
                              : FDisc.IsDVDRFamily() ? (type == 0 || type == 2)
                                                     : (type == 1 || type == 2);
        if (!typeFits || (!FDisc.IsPlusOrBDR() && (FWriteParameters[4] & 0x0F) != 8))
            return CheckCondition(IllegalRequest, 0x64, 0x00);  // illegal mode for this track
        if (FDisc.IsDVDRFamily() && type == 2 && open->Reserved == 0)
            return CheckCondition(IllegalRequest, 0x2C, 0x00);  // Disc At Once needs a reservation
        // A test write records nothing, so FTestPosition tracks where the next test block must go.
        // It starts at NextWritable and is cleared by SYNCHRONIZE CACHE and by CLOSE
        // TRACK/SESSION.
        const uint32_t expected = TestWriteMode() ? FTestPosition.value_or(FDisc.NextWritable()) : FDisc.NextWritable();
        if (lba != expected)
            return CheckCondition(IllegalRequest, 0x21, 0x02);  // invalid address for write
        // The free space shrinks by how far the test position has run ahead: a next writable
        // address of 100, 1000 free blocks and a test position of 300 leave 800.
        const uint32_t room = FDisc.FreeBlocks() - (expected - FDisc.NextWritable());
        if (blocks > room)
            return CheckCondition(IllegalRequest, 0x21, 0x00);
    } else if (!FDisc.IsRandomWritable()) {
        return CheckCondition(IllegalRequest, 0x21, 0x02);
    }

    // Unlike the BUSY fault, this one fails every write that covers the block, not just the first.
    if (FConfig.MediumErrorLba >= lba && FConfig.MediumErrorLba < int64_t(lba) + blocks)
        return CheckCondition(MediumError, 0x0C, 0x00);
    // Random-access media ignore test mode and record the data.
    if (FDisc.IsSequentialRecordable() && TestWriteMode()) {
        FTestPosition = lba + blocks;  // a test write records nothing
        return Good();
    }
    // A failed store leaves the read cache and the disc model as they were.
    if (!Store(lba, Data, blocks))
        return CheckCondition(MediumError, 0x0C, 0x00);
    KeepInReadCache(lba, blocks);
    // Sequential media append at the end of the open track, which the address check above made
    // equal to lba; random media record the exact range.
    if (FDisc.IsSequentialRecordable())
        FDisc.Record(blocks);
    else
        FDisc.RecordRandom(lba, blocks);
    return Good();
}

TOutcome TVirtualDrive::Read(const uint8_t* Cdb, uint8_t* Data, uint32_t Length)
{
    const uint32_t lba = GetBE32(Cdb + 2);
    const uint32_t blocks = GetBE16(Cdb + 7);
    // A zero-block read needs no buffer.
    if (Length < blocks * BlockSize || (blocks && !Data))
        return TOutcome{0, true, {}};
    // Every block must be recorded, so a read past the written area or into a gap fails with an
    // address error before any fault is reported.
    for (uint32_t i = 0; i < blocks; ++i)
        if (!FDisc.IsRecorded(lba + i))
            return CheckCondition(IllegalRequest, 0x21, 0x00);
    // The busy countdown is only used up by reads that would otherwise succeed.
    if (FBusyReads > 0) {
        --FBusyReads;
        return CheckCondition(NotReady, 0x04, 0x07);  // operation in progress
    }
    const bool fua = Cdb[1] & 0x08;
    if (fua && FConfig.RefusesFua)
        return CheckCondition(IllegalRequest, 0x24, 0x00);  // invalid field in CDB
    const auto covers = [&](int64_t block) { return block >= int64_t(lba) && block < int64_t(lba) + blocks; };
    // Without FUA, blocks still in the buffer come from there, as they were written.
    const bool fromBuffer = !fua && lba >= FCachedFrom && lba + blocks <= FCachedTo;
    // The injected read error and the altered byte only hit reads served from the medium. A read
    // of blocks 150-159 while [132, 196) is cached comes back intact.
    if (covers(FConfig.ReadErrorLba) && !fromBuffer)
        return CheckCondition(MediumError, 0x11, 0x00);  // unrecovered read error
    // A hashing drive has no store, so every read of recorded data fails here.
    if (FStore < 0)
        return CheckCondition(MediumError, 0x11, 0x00);  // hash-only: the data was not kept
    // Blocks past the end of a file store were recorded as zeros (a hole not yet written).
    const size_t bytes = size_t(blocks) * BlockSize;
    const ssize_t got = pread(FStore, Data, bytes, off_t(lba) * BlockSize);
    if (got < 0)
        return CheckCondition(MediumError, 0x11, 0x00);
    // Bytes past what pread returned are zeroed. A 3-block file read from block 2 for 2 blocks
    // gives 2048 real bytes and 2048 zeros.
    std::fill(Data + got, Data + bytes, 0);
    if (covers(FConfig.AlteredLba) && !fromBuffer)
        Data[size_t(FConfig.AlteredLba - lba) * BlockSize + 7] ^= 0x5A;  // data gone bad without notice
    return Good();
}

// The buffer holds the last ReadCacheBlocks blocks of the run being recorded.
void TVirtualDrive::KeepInReadCache(uint32_t Lba, uint32_t Blocks)
{
    // With ReadCacheBlocks 64, cached [100, 164) and a write of 32 blocks at 164 continue the run
    // and give [132, 196). A write at 500 starts a new run, [500, 532). With ReadCacheBlocks 0 the
    // window is always empty.
    if (Lba != FCachedTo)
        FCachedFrom = Lba;
    FCachedTo = Lba + Blocks;
    // The min stops the subtraction from wrapping while fewer blocks than the cache size have been
    // written.
    FCachedFrom = std::max(FCachedFrom, FCachedTo - std::min(FCachedTo, FConfig.ReadCacheBlocks));
}

bool TVirtualDrive::Store(uint32_t Lba, const uint8_t* Data, uint32_t Blocks)
{
    if (FStore >= 0) {
        const off_t at = off_t(Lba) * BlockSize, end = at + off_t(Blocks) * BlockSize;
        // Zeros past the end of a file store become a hole: large sparse recordings cost no
        // space. A device (such as /dev/null) takes them as they come.
        struct stat store{};
        // A hole is made only at or past the current end of a regular file. ftruncate extends the
        // file to the write's end, so a later read finds zeros there.
        if (fstat(FStore, &store) == 0 && S_ISREG(store.st_mode) && at >= store.st_size &&
            std::all_of(Data, Data + size_t(Blocks) * BlockSize, [](uint8_t byte) { return byte == 0; }))
            return ftruncate(FStore, end) == 0;
        // A short write counts as a failure, which Write reports as a medium error.
        return pwrite(FStore, Data, size_t(Blocks) * BlockSize, at) == ssize_t(Blocks * BlockSize);
    }
    // Hash-only: the digest covers the data in the order written, which must be one run.
    if (FDigestNext && *FDigestNext != Lba)
        FDigestBroken = true;
    FDigestNext = uint64_t(Lba) + Blocks;
    FDigest.Add(Data, size_t(Blocks) * BlockSize);
    return true;
}

// Runs at each SYNCHRONIZE CACHE and on destruction, so the file holds the digest of everything
// recorded so far, or the out-of-order note. A file that cannot be opened is skipped without a
// message.
void TVirtualDrive::SaveDigest()
{
    if (FConfig.HashFile.empty())
        return;
    if (FILE* file = std::fopen(FConfig.HashFile.c_str(), "w")) {
        std::fprintf(file, "%s\n", FDigestBroken ? "written out of order" : FDigest.HexDigest().c_str());
        std::fclose(file);
    }
}

TOutcome TVirtualDrive::SynchronizeCache(const uint8_t* Cdb)
{
    // A flush ends any test-write run, so the next test write starts again at the real next
    // writable address.
    FTestPosition.reset();
    SaveDigest();
    // Disc At Once on DVD-R: the drive finalises the reserved track and the disc by itself.
    const TTrack* open = FDisc.OpenTrack();
    // Only a real Disc At Once recording, not a test write, that reserved a track and wrote into
    // it starts this. The track is padded to its reservation and the disc is closed for good.
    if (FDisc.IsDVDRFamily() && WriteType() == 2 && open && open->Reserved > 0 && open->Written > 0 &&
        !TestWriteMode()) {
        FDisc.PadReservedTrack();
        FDisc.CloseSession(false);
        // With the immediate bit set, Precheck answers "long write in progress" to the next
        // FinalizeBusy medium commands.
        if (Cdb[1] & 0x02)
            FFinalizing = FConfig.FinalizeBusy;
    }
    return Good();
}

TOutcome TVirtualDrive::CloseTrackSession(const uint8_t* Cdb)
{
    FTestPosition.reset();
    // Random-access media have no tracks or sessions to close, so every function succeeds.
    if (FDisc.IsRandomWritable())
        return Good();
    // Function 1 closes the open track. Function 2 closes the session: on DVD+R and BD-R the disc
    // always stays appendable, elsewhere only with multisession 11b in the write parameters.
    // Function 6 on DVD+R or BD-R, and 5 on DVD+R, finalise the disc. Every other combination is
    // refused.
    const uint8_t function = Cdb[2] & 0x07;
    bool closed;
    if (function == 1)
        closed = FDisc.CloseTrack();
    else if (function == 2 && FDisc.IsPlusOrBDR())
        closed = FDisc.CloseSession(true);  // the disc stays appendable
    else if (function == 2)
        closed = FDisc.CloseSession((FWriteParameters[3] >> 6) == 3);  // multisession field 11b
    else if ((function == 6 && FDisc.IsPlusOrBDR()) || (function == 5 && FDisc.IsDVDPlusR()))
        closed = FDisc.CloseSession(false);  // finalise the disc
    else
        return CheckCondition(IllegalRequest, 0x24, 0x00);
    // The disc model returns false when there is nothing to close.
    return closed ? Good() : CheckCondition(IllegalRequest, 0x2C, 0x04);  // program area is empty
}

TOutcome TVirtualDrive::ReserveTrack(const uint8_t* Cdb)
{
    // The reservation size is read from bytes 5 to 8 of the command.
    const uint32_t blocks = GetBE32(Cdb + 5);
    if (!FDisc.IsSequentialRecordable())
        return CheckCondition(IllegalRequest, 0x24, 0x00);
    const TTrack* open = FDisc.OpenTrack();
    // A reservation must come before anything is written to or reserved on the open track.
    if (!open || open->Used())
        return CheckCondition(IllegalRequest, 0x2C, 0x00);
    if (!FDisc.Reserve(blocks))
        return CheckCondition(IllegalRequest, 0x24, 0x00);
    return Good();
}

TOutcome TVirtualDrive::SetCDSpeed(const uint8_t* Cdb)
{
    // 0xFFFF asks for the maximum, and other values are capped at it: 10000 with a maximum of 7056
    // gives 7056.
    auto pick = [](uint16_t asked, uint16_t maximum) { return asked == 0xFFFF ? maximum : std::min(asked, maximum); };
    FReadSpeed = pick(GetBE16(Cdb + 2), FConfig.MaxReadKBs);
    FWriteSpeed = pick(GetBE16(Cdb + 4), FConfig.MaxWriteKBs);
    return Good();
}

TOutcome TVirtualDrive::SetStreaming(const uint8_t* Cdb, const uint8_t* Data, uint32_t Length)
{
    const uint32_t listLength = GetBE16(Cdb + 9);
    if (Cdb[8] != 0)  // only performance descriptors
        return CheckCondition(IllegalRequest, 0x24, 0x00);
    if (listLength == 0)
        return Good();
    if (listLength > Length || !Data)
        return TOutcome{0, true, {}};
    if (listLength < 28)
        return CheckCondition(IllegalRequest, 0x1A, 0x00);
    // The value at offset 8 must not be below the one at offset 4, and the values at 16 and 24
    // must not be zero. Otherwise the descriptor is accepted and nothing of it is kept.
    if (GetBE32(Data + 8) < GetBE32(Data + 4) || GetBE32(Data + 16) == 0 || GetBE32(Data + 24) == 0)
        return CheckCondition(IllegalRequest, 0x26, 0x00);
    return Good();
}

TOutcome TVirtualDrive::SendDVDStructure(const uint8_t* Cdb, const uint8_t* Data, uint32_t Length)
{
    const uint8_t format = Cdb[7];
    const uint32_t listLength = GetBE16(Cdb + 8);
    if (format != 0x0F)  // only the time stamp is accepted
        return CheckCondition(IllegalRequest, 0x24, 0x00);
    // Only DVD-R and DVD-RW media take a time stamp.
    if (!FDisc.IsDVDRFamily())
        return CheckCondition(IllegalRequest, 0x30, 0x05);
    if (listLength > Length || !Data)
        return TOutcome{0, true, {}};
    if (listLength < 22)
        return CheckCondition(IllegalRequest, 0x1A, 0x00);
    // The 14 bytes from offset 8 must all be ASCII digits, and the data length field must be 20.
    // The time stamp is then accepted and not kept.
    bool digits = std::all_of(Data + 8, Data + 22, [](uint8_t c) { return c >= '0' && c <= '9'; });
    if (GetBE16(Data) != 20 || !digits)
        return CheckCondition(IllegalRequest, 0x26, 0x00);
    return Good();
}

}  // namespace vrec

namespace vrec {

// Answers with a 4-byte header and 8-byte descriptors, each holding a block count, a type byte and
// a 3-byte parameter.
TOutcome TVirtualDrive::ReadFormatCapacities(const uint8_t* Cdb, uint8_t* Data, uint32_t Length)
{
    TAnswer list(12, 0);
    auto put = [](uint8_t* At, uint32_t Blocks, uint8_t TypeByte, uint32_t Parameter) {
        PutBE32(At, Blocks);
        At[4] = TypeByte;
        At[5] = uint8_t(Parameter >> 16), At[6] = uint8_t(Parameter >> 8), At[7] = uint8_t(Parameter);
    };
    // The current capacity: 01b unformatted (the maximum), 10b formatted.
    put(&list[4], FDisc.Capacity(), FDisc.Formatted() ? 0x02 : 0x01, BlockSize);
    if (FDisc.Kind() == TMediumKind::BDRE) {
        // What FORMAT UNIT can make: with the default spare areas first, then without spares.
        list.resize(28, 0);
        // Format types go in the upper six bits of byte 4, hence the shift by two.
        put(&list[12], TDisc::BDREDefaultFormatBlocks(), 0x30 << 2, 0);
        put(&list[20], TDisc::BDREMaximumBlocks(), 0x31 << 2, 0);
    }
    // The list length counts only the descriptors: 8 for one, 24 for a BD-RE's three.
    list[3] = uint8_t(list.size() - 4);
    return Reply(list, GetBE16(Cdb + 7), Data, Length);
}

TOutcome TVirtualDrive::FormatUnit(const uint8_t* Cdb, const uint8_t* Data, uint32_t Length)
{
    if ((Cdb[1] & 0x17) != 0x11)  // FmtData with format code 001b
        return CheckCondition(IllegalRequest, 0x24, 0x00);
    if (FDisc.Kind() != TMediumKind::BDRE)
        return CheckCondition(IllegalRequest, 0x30, 0x06);  // cannot format an incompatible medium
    if (Length < 12 || !Data)
        return TOutcome{0, true, {}};
    // Byte 1 of the parameter header holds the FOV and immediate bits. An immediate format without
    // FOV is refused below.
    const bool fov = Data[1] & 0x80, immediate = Data[1] & 0x02;
    const uint8_t type = Data[8] >> 2;
    const uint32_t blocks = GetBE32(Data + 4);
    const uint32_t offered = type == 0x30 ? TDisc::BDREDefaultFormatBlocks() : TDisc::BDREMaximumBlocks();
    // The descriptor length must be 8, and the requested size must exactly match the count offered
    // for its type.
    if ((immediate && !fov) || GetBE16(Data + 2) != 8 || (type != 0x30 && type != 0x31) || blocks != offered)
        return CheckCondition(IllegalRequest, 0x26, 0x00);  // invalid field in parameter list
    FDisc.Format(blocks);
    // An immediate format makes Precheck answer "format in progress" to the next FormatBusy medium
    // commands. Otherwise the format is complete at once.
    if (immediate)
        FFormatting = FConfig.FormatBusy;
    return Good();
}

}  // namespace vrec
