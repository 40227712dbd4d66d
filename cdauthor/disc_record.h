// The record of discs written: every disc and image file this program wrote (or found whole
// and equal to the albums), with its volume id, date, medium and, for each photo, its file name
// and a hash of its image. It lives beside the albums as a small text file of its own, so that
// the album files stay as they are, and it only ever grows: a disc is added as one block at the
// file's end.
//
// The file: a first line "Fotolark disc record 1", then per disc
//   disc<TAB>volume id<TAB>date<TAB>medium
//   photo<TAB>SHA-256 in hex<TAB>size<TAB>modification time (ns)<TAB>file name
//   ...
//   end
// with backslash, tab, carriage return and line feed inside a field written as \\, \t, \r, \n.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The record's file name in the album folder.
inline constexpr char kDiscRecordName[] = "Discs.txt";

// The state of a photo's image file: its hash, and the size and modification time at which the
// hash was taken, so that an image unchanged since needs no reading to be known again.
struct TImageState {
    std::string Hash; // SHA-256 of the file, 64 lower-case hex digits
    int64_t Size = 0;
    int64_t ModifiedNs = 0;
    bool operator==(const TImageState&) const = default;
};

struct TRecordedPhoto {
    std::string FileName; // the photo's name in \Images
    TImageState Image;
};

struct TRecordedDisc {
    std::string VolumeId;
    std::string Date;   // UTC, "2026-12-12 14:03:21"
    std::string Medium; // "CD-R", "DVD+R", ... or "ISO image file"
    std::vector<TRecordedPhoto> Photos;
};

struct TDiscRecord {
    std::vector<TRecordedDisc> Discs;
    int DamagedLines = 0; // lines that could not be read; what they held counts as on no disc
};

// The record beside the albums of the album folder `albumDir`.
std::string DiscRecordPath(const std::string& albumDir);

// Reads the record's text. Never fails: lines that cannot be read are counted and skipped,
// and a disc whose "end" line is missing keeps the photos listed before.
TDiscRecord ParseDiscRecord(std::string_view text);
// Reads the record file; a missing file is an empty record. False with a sentence when the
// file exists but cannot be read.
bool ReadDiscRecord(const std::string& path, TDiscRecord& record, std::string& error);

// The lines of one disc as the file holds them (the first line of the file not included).
std::string DiscRecordBlock(const TRecordedDisc& disc);
// Adds `disc` at the end of the record file (made with its first line when missing), in one
// write, flushed to the disk. False with a sentence naming the file on failure.
bool AppendToDiscRecord(const std::string& path, const TRecordedDisc& disc, std::string& error);

// True when the record already holds a disc of that volume id and medium with the same photos
// (whatever its date), so that checking one disc again does not add it twice.
bool RecordHolds(const TDiscRecord& record, const TRecordedDisc& disc);

// The current time as a record's date.
std::string RecordDateNow();
