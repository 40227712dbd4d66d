/*
 * Turns the VREC_* environment variables into a TBusConfig. ParseDrives splits the drive list on
 * ';' and each drive's settings on ','. It then looks up each key in one table of setters, which
 * parse the value, check its range and store it in a TDriveConfig. A setting whose key is unknown
 * or whose value is refused is kept word for word in the bus's Errors, and the drive is still
 * added with whatever else it set. ReadBusConfig adds the remaining variables on top of the parsed
 * drives.
 */
#include "drive_config.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

namespace vrec {

namespace {

// Empty pieces are dropped. So "a;;b" and "a;b;" both give two parts, and an empty text gives
// none.
std::vector<std::string> Split(const std::string& Text, char Separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(Text);
    std::string part;
    while (std::getline(stream, part, Separator))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// strtoll skips leading whitespace and takes a sign, so " 5" and "-1" parse. The whole rest must
// be used up, so "12k" is refused. Text too large for int64 clamps to its limits, which the
// callers' Min/Max checks then reject for every narrower field.
bool ToNumber(const std::string& Text, int Base, int64_t& Value)
{
    if (Text.empty())
        return false;
    char* end = nullptr;
    Value = std::strtoll(Text.c_str(), &end, Base);
    return *end == 0;
}

using TSetter = std::function<bool(TDriveConfig&, const std::string&)>;

// The assignment, bounds and base are captured by value. A value outside [Min, Max] leaves the
// field unchanged and reports failure. With Base 16, "1f" gives 31, and strtoll also accepts a
// leading "0x".
TSetter Number(std::function<void(TDriveConfig&, int64_t)> Assign, int64_t Min, int64_t Max, int Base = 10)
{
    return [=](TDriveConfig& drive, const std::string& value) {
        int64_t number;
        if (!ToNumber(value, Base, number) || number < Min || number > Max)
            return false;
        Assign(drive, number);
        return true;
    };
}

// Only the exact texts "0" and "1" are accepted. "true" or an empty value is an error, and the
// field keeps its default.
TSetter Flag(bool TDriveConfig::*Field)
{
    return [=](TDriveConfig& drive, const std::string& value) {
        if (value != "0" && value != "1")
            return false;
        drive.*Field = value == "1";
        return true;
    };
}

// Any text is accepted, including the empty value that a key written without '=' gives.
TSetter Text(std::string TDriveConfig::*Field)
{
    return [=](TDriveConfig& drive, const std::string& value) {
        drive.*Field = value;
        return true;
    };
}

// Built once, on the first call, and shared by every parse. "type" and "hang" are read in
// hexadecimal, the other numbers in decimal. The fault positions (busyat, mediumerror, readerror,
// alterread) take only 0 to UINT32_MAX, so their -1 default, which covers no block, can only be
// kept by leaving the key out.
const std::map<std::string, TSetter>& Setters()
{
    static const std::map<std::string, TSetter> setters = {
        {"adapter", Number([](TDriveConfig& d, int64_t v) { d.Adapter = uint8_t(v); }, 0, 7)},
        {"target", Number([](TDriveConfig& d, int64_t v) { d.Target = uint8_t(v); }, 0, 7)},
        {"lun", Number([](TDriveConfig& d, int64_t v) { d.Lun = uint8_t(v); }, 0, 7)},
        {"letter", [](TDriveConfig& d, const std::string& v) {
             // Only a single upper-case letter is accepted; "e" or "E:" is refused.
             if (v.size() != 1 || v[0] < 'A' || v[0] > 'Z')
                 return false;
             d.Letter = v[0];
             return true;
         }},
        {"type", Number([](TDriveConfig& d, int64_t v) { d.PeripheralType = uint8_t(v); }, 0, 0x1F, 16)},
        {"vendor", Text(&TDriveConfig::Vendor)},
        {"product", Text(&TDriveConfig::Product)},
        {"revision", Text(&TDriveConfig::Revision)},
        {"medium", Text(&TDriveConfig::Medium)},
        {"image", Text(&TDriveConfig::ImageFile)},
        {"hash", Text(&TDriveConfig::HashFile)},
        {"plusr", Flag(&TDriveConfig::PlusR)},
        {"bd", Flag(&TDriveConfig::BD)},
        {"content", Text(&TDriveConfig::ContentFile)},
        {"blocks", Number([](TDriveConfig& d, int64_t v) { d.Blocks = uint32_t(v); }, 1, UINT32_MAX)},
        {"discs", Number([](TDriveConfig& d, int64_t v) { d.Discs = uint32_t(v); }, 1, UINT32_MAX)},
        {"getconfig", Flag(&TDriveConfig::GetConfiguration)},
        {"page30", Flag(&TDriveConfig::Page30)},
        {"buf", Flag(&TDriveConfig::BufferUnderrunFree)},
        {"testwrite", Flag(&TDriveConfig::TestWrite)},
        {"dvd", Flag(&TDriveConfig::DVD)},
        {"dvdram", Flag(&TDriveConfig::DVDRAM)},
        {"maxread", Number([](TDriveConfig& d, int64_t v) { d.MaxReadKBs = uint16_t(v); }, 0, 0xFFFF)},
        {"maxwrite", Number([](TDriveConfig& d, int64_t v) { d.MaxWriteKBs = uint16_t(v); }, 0, 0xFFFF)},
        {"buffer", Number([](TDriveConfig& d, int64_t v) { d.BufferKB = uint16_t(v); }, 0, 0xFFFF)},
        {"notready", Number([](TDriveConfig& d, int64_t v) { d.NotReady = uint32_t(v); }, 0, UINT32_MAX)},
        {"busy", Number([](TDriveConfig& d, int64_t v) { d.BusyWrites = uint32_t(v); }, 0, UINT32_MAX)},
        {"busyat", Number([](TDriveConfig& d, int64_t v) { d.BusyAtLba = v; }, 0, UINT32_MAX)},
        {"longwrite", Number([](TDriveConfig& d, int64_t v) { d.LongWrites = uint32_t(v); }, 0, UINT32_MAX)},
        {"mediumerror", Number([](TDriveConfig& d, int64_t v) { d.MediumErrorLba = v; }, 0, UINT32_MAX)},
        {"readerror", Number([](TDriveConfig& d, int64_t v) { d.ReadErrorLba = v; }, 0, UINT32_MAX)},
        {"alterread", Number([](TDriveConfig& d, int64_t v) { d.AlteredLba = v; }, 0, UINT32_MAX)},
        {"readcache", Number([](TDriveConfig& d, int64_t v) { d.ReadCacheBlocks = uint32_t(v); }, 0, UINT32_MAX)},
        {"nofua", Flag(&TDriveConfig::RefusesFua)},
        {"readbusy", Number([](TDriveConfig& d, int64_t v) { d.BusyReads = uint32_t(v); }, 0, UINT32_MAX)},
        {"failpage2a", [](TDriveConfig& d, const std::string& v) {
             if (v != "0" && v != "1" && v != "defaults")
                 return false;
             // "1" fails the capabilities page for every page control, "defaults" only when
             // default values are asked for, and "0" never.
             d.FailPage2A = v == "1" ? TPageFault::All : v == "defaults" ? TPageFault::Defaults : TPageFault::None;
             return true;
         }},
        {"hang", Number([](TDriveConfig& d, int64_t v) { d.HangOpcode = int(v); }, 0, 0xFF, 16)},
        {"attention", Flag(&TDriveConfig::UnitAttention)},
        {"finalizebusy", Number([](TDriveConfig& d, int64_t v) { d.FinalizeBusy = uint32_t(v); }, 0, UINT32_MAX)},
        {"formatbusy", Number([](TDriveConfig& d, int64_t v) { d.FormatBusy = uint32_t(v); }, 0, UINT32_MAX)},
    };
    return setters;
}

}  // namespace

TBusConfig ParseDrives(const std::string& Text)
{
    TBusConfig bus;
    std::vector<std::string> drives = Split(Text, ';');
    for (size_t index = 0; index < drives.size(); ++index) {
        TDriveConfig drive;
        // The target defaults to the drive's place in the list and wraps after eight. A "target="
        // setting in the same drive overrides it: "medium=cdr;medium=dvdr,target=5" gives targets
        // 0 and 5.
        drive.Target = uint8_t(index % 8);
        for (const std::string& setting : Split(drives[index], ',')) {
            size_t equals = setting.find('=');
            std::string key = setting.substr(0, equals);
            // A setting without '=' is looked up by its whole text, with an empty value.
            std::string value = equals == std::string::npos ? "" : setting.substr(equals + 1);
            auto setter = Setters().find(key);
            // The raw setting, such as "lun=9", is what gets recorded, so a message can quote it
            // as written.
            if (setter == Setters().end() || !setter->second(drive, value))
                bus.Errors.push_back(setting);
        }
        // A drive is added even when some of its settings failed.
        bus.Drives.push_back(drive);
    }
    return bus;
}

TBusConfig ReadBusConfig()
{
    const char* drives = std::getenv("VREC_DRIVES");
    // Without VREC_DRIVES the bus holds one drive with default settings and a CD-R.
    TBusConfig bus = ParseDrives(drives ? drives : "medium=cdr");
    // VREC_IMAGE only fills in the first drive's image, and only when VREC_DRIVES did not already
    // give one.
    if (const char* image = std::getenv("VREC_IMAGE"); image && !bus.Drives.empty() && bus.Drives[0].ImageFile.empty())
        bus.Drives[0].ImageFile = image;
    if (const char* log = std::getenv("VREC_LOG"))
        bus.LogFile = log;
    if (const char* async = std::getenv("VREC_ASYNC"))
        bus.Async = std::string(async) == "1";
    if (const char* limit = std::getenv("VREC_MAXTRANSFER")) {
        int64_t bytes;
        // Limits below one 2048-byte block are refused. A refused value keeps the default transfer
        // size and is reported in Errors.
        if (ToNumber(limit, 10, bytes) && bytes >= 2048 && bytes <= UINT32_MAX)
            bus.MaxTransfer = uint32_t(bytes);
        else
            bus.Errors.push_back(std::string("VREC_MAXTRANSFER=") + limit);
    }
    return bus;
}

}  // namespace vrec
