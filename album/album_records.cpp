/*
 * Reads and writes the album's binary form. Integers are little-endian, and each string is a
 * 32-bit length followed by its bytes. An album holds its header fields, then the photo list,
 * which is a title, a count and each photo record. Reading goes through TByteReader and stops at
 * the first short field; TAlbum::ReadFromStream then works out how many listed photos were lost.
 */
#include "album_records.h"

#include "byte_reader.h"

#include <algorithm>
#include <sstream>
#include <string_view>

namespace {

void WriteInt32(std::ostream& out, int32_t value) {
    char bytes[4];
    // The least significant byte comes first, so 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    out.write(bytes, 4);
}

void WriteInt64(std::ostream& out, int64_t value) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
    out.write(bytes, 8);
}

void WriteCountedString(std::ostream& out, const std::string& text) {
    WriteInt32(out, static_cast<int32_t>(text.size()));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Notes are kept on file as one text in which every line ends with CR LF.
std::string JoinNotes(const std::vector<std::string>& lines) {
    std::string text;
    // For example, {"a","b"} becomes "a\r\nb\r\n", and no lines give an empty text.
    for (const std::string& line : lines) (text += line) += "\r\n";
    return text;
}

// Splits at CR LF, a lone CR or a lone LF; a final line break adds no empty line.
std::vector<std::string> SplitNotes(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR LF counts as one break, so "a\r\nb\rc\nd" gives "a", "b", "c", "d".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // "x\n\n" gives "x" and "" because only the final break adds no line.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// Whether every line of `text` already ends with CR LF, as the program writes notes.
bool HasWrittenForm(std::string_view text) {
    if (!text.ends_with("\r\n")) return false;
    size_t pairs = 0;  // every LF follows a CR, and there is no CR besides those
    // Every LF must follow a CR, and the CR count must equal the LF count, so "a\rb\r\n" fails: it
    // has one pair but two CRs.
    for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
        if (at == 0 || text[at - 1] != '\r') return false;
        ++pairs;
    }
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\r')) == pairs;
}

} // namespace

int SectorsOf(uint32_t size) {
    // A size of 2049 is 1 whole sector plus a remainder, so it gives 2; a size of 0 gives 0.
    return static_cast<int>((size >> 11) + ((size & 0x7FF) != 0 ? 1 : 0));
}

// ---- TPhoto ----

std::vector<std::string> TPhoto::Notes() const {
    return SplitNotes(FNotesText);
}

void TPhoto::SetNotes(const std::vector<std::string>& lines) {
    FNotesText = JoinNotes(lines);
}

void TPhoto::WriteToStream(std::ostream& out) const {
    WriteCountedString(out, FileName);
    WriteCountedString(out, Caption);
    WriteCountedString(out, ReservedText);
    out.write(reinterpret_cast<const char*>(ReservedValue.data()), ReservedValue.size());
    WriteInt32(out, ImageSize);
    WriteInt32(out, ThumbSize);
    WriteInt64(out, static_cast<int64_t>(FNotesText.size()));
    out.write(FNotesText.data(), static_cast<std::streamsize>(FNotesText.size()));
}

bool TPhoto::ReadFromStream(TByteReader& in) {
    int64_t notesLength = 0;
    if (!(in.ReadCountedString(FileName) && in.ReadCountedString(Caption) &&
          in.ReadCountedString(ReservedText) && in.Read(ReservedValue.data(), ReservedValue.size()) &&
          in.ReadInt(ImageSize) && in.ReadInt(ThumbSize) && in.ReadInt(notesLength)))
        return false;
    FNotesText.clear();
    // A zero or negative length means no notes and reads no further bytes.
    if (notesLength <= 0) return true;
    std::string_view notes;
    if (!in.ReadView(notesLength, notes)) return false;
    // Notes already in written form are kept byte for byte. Others are normalised, so "a\nb"
    // becomes "a\r\nb\r\n" and the next save writes different bytes.
    if (HasWrittenForm(notes))
        FNotesText.assign(notes);
    else
        FNotesText = JoinNotes(SplitNotes(notes));  // other line breaks are written as CR LF
    return true;
}

// ---- TProject ----

TPhoto* TProject::PhotoAt(int index) const {
    if (index < 0 || index >= PhotoCount()) return nullptr;
    return FPhotos[static_cast<size_t>(index)].Photo;
}

int TProject::AddPhoto(TPhoto* photo) {
    // The entry keeps the caption as it was at this call; later changes to the photo's caption do
    // not reach it.
    FPhotos.push_back({photo->Caption, photo});
    return PhotoCount() - 1;
}

void TProject::ClearPhotos(bool free) {
    // With free false, the photos are only unlinked and stay alive for whoever holds them.
    if (free)
        for (TEntry& entry : FPhotos) delete entry.Photo;
    FPhotos.clear();
}

void TProject::Reset(bool free) {
    Title = "Untitled";
    ClearPhotos(free);
}

int TProject::SectorCount() const {
    int sectors = 1;
    for (const TEntry& entry : FPhotos) sectors += entry.Photo->ImageSectors() + entry.Photo->ThumbSectors();
    return sectors;
}

void TProject::WriteToStream(std::ostream& out) const {
    WriteCountedString(out, Title);
    WriteInt32(out, PhotoCount());
    for (const TEntry& entry : FPhotos) entry.Photo->WriteToStream(out);
}

bool TProject::ReadFromStream(TByteReader& in, int32_t* listed) {
    int32_t count = 0;
    if (!in.ReadCountedString(Title) || !in.ReadInt(count)) return false;
    if (listed) *listed = count;
    // Room for the photos the bytes can hold, whatever the count claims: a record is at least
    // its strings' counts, the reserved bytes, the sizes and the notes length.
    constexpr size_t kSmallestPhotoRecord = 3 * 4 + 8 + 2 * 4 + 8;
    FPhotos.reserve(FPhotos.size() + std::min(static_cast<size_t>(std::max(count, 0)), in.Remaining() / kSmallestPhotoRecord));
    for (int32_t i = 0; i < count; ++i) {
        auto photo = std::make_unique<TPhoto>();
        // The photo is released to the list only once it is read whole; a photo cut short is freed
        // here.
        if (!photo->ReadFromStream(in)) return false;  // a photo cut short is dropped
        AddPhoto(photo.release());
    }
    return true;
}

// ---- TAlbum ----

void TAlbum::ReadFromStream(TByteReader& in) {
    // Any photos held from before are deleted first.
    Clear(true);
    int32_t listed = -1;
    const bool read = in.ReadCountedString(Title) && in.ReadCountedString(ReservedText) &&
                      in.ReadCountedString(AlbumFile) && in.ReadInt(ReservedValue) && in.ReadInt(Position) &&
                      Project.ReadFromStream(in, &listed);
    // If 10 photos are listed and 7 were read, 3 are lost. If the stream ended before the count,
    // listed is still -1.
    FLostPhotos = read ? 0 : listed < 0 ? -1 : listed - Project.PhotoCount();
}

void TAlbum::WriteToStream(std::ostream& out) const {
    WriteCountedString(out, Title);
    WriteCountedString(out, ReservedText);
    WriteCountedString(out, AlbumFile);
    WriteInt32(out, ReservedValue);
    WriteInt32(out, Position);
    Project.WriteToStream(out);
}

std::string TAlbum::ToBytes() const {
    std::ostringstream out(std::ios::binary);
    WriteToStream(out);
    return out.str();
}

// Besides the file name and the list's title, the photo count is left out, so only the photos' own
// bytes are compared.
std::string TAlbum::ContentBytes() const {
    std::ostringstream out(std::ios::binary);
    WriteCountedString(out, Title);
    WriteCountedString(out, ReservedText);
    WriteInt32(out, ReservedValue);
    WriteInt32(out, Position);
    for (const TProject::TEntry& entry : Project.Photos()) entry.Photo->WriteToStream(out);
    return out.str();
}

void TAlbum::Clear(bool all) {
    // Clear(false) keeps the title and reserved fields and unlinks the photos without deleting
    // them.
    if (all) {
        Title.clear();
        ReservedText.clear();
        ReservedValue = 0;
    }
    Project.Reset(all);
}

// ---- catalogue ----

void WriteAlbumCatalogue(std::ostream& out, const std::vector<const TAlbum*>& albums) {
    // A 32-bit album count comes first, then each album's bytes, each preceded by its 64-bit
    // length.
    WriteInt32(out, static_cast<int32_t>(albums.size()));
    for (const TAlbum* album : albums) {
        const std::string record = album->ToBytes();
        WriteInt64(out, static_cast<int64_t>(record.size()));
        out.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
}
