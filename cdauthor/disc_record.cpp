/*
 * Reads and appends the plain-text record of discs kept beside the album files. After a header
 * line, each disc is a block of lines. A tab-separated disc line holds the volume id, date and
 * medium, each photo line holds the hash, size, modification time and file name, and an end line
 * closes the block. Text fields go through Escaped and Unescape, so tabs and line breaks in names
 * cannot split a line. ParseDiscRecord keeps what it can read and counts the rest in DamagedLines,
 * AppendToDiscRecord adds one synced block, and RecordHolds tells whether a disc is already
 * recorded.
 */
#include "disc_record.h"

#include "file_names.h"
#include "safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

namespace {

constexpr std::string_view kFirstLine = "Fotolark disc record 1";

// Example: a name holding a tab and a backslash, "a<TAB>b\c", becomes "a\tb\\c", with no raw tab
// or line break left.
std::string Escaped(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    for (char c : field) {
        switch (c) {
        case '\\':
            text += "\\\\";
            break;
        case '\t':
            text += "\\t";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\n':
            text += "\\n";
            break;
        default:
            text += c;
        }
    }
    return text;
}

// False for a backslash followed by anything but the four escapes, or at the field's end.
bool Unescape(std::string_view field, std::string& text) {
    text.clear();
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            text += field[i];
            continue;
        }
        if (++i == field.size()) return false;
        switch (field[i]) {
        case '\\':
            text += '\\';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case 'n':
            text += '\n';
            break;
        default:
            return false;
        }
    }
    return true;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    // Example: "a\t\tb" gives three fields, the middle one empty; a line without tabs gives one
    // field, so fields[0] always exists.
    for (size_t start = 0;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos
                                                                          : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

bool IsHash(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool ReadNumber(std::string_view text, int64_t& value) {
    // from_chars reports overflow past int64_t and leaves end short of a trailing non-digit. It
    // also accepts a leading minus, which the sign check refuses.
    if (text.empty() || text.size() > 19) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

bool ReadPhoto(const std::vector<std::string_view>& fields, TRecordedPhoto& photo) {
    if (fields.size() != 5 || !IsHash(fields[1])) return false;
    // The hash is stored before the other fields are checked; on failure the caller drops the
    // whole photo.
    photo.Image.Hash = fields[1];
    return ReadNumber(fields[2], photo.Image.Size) &&
           ReadNumber(fields[3], photo.Image.ModifiedNs) && Unescape(fields[4], photo.FileName) &&
           !photo.FileName.empty();
}

bool ReadDisc(const std::vector<std::string_view>& fields, TRecordedDisc& disc) {
    return fields.size() == 4 && Unescape(fields[1], disc.VolumeId) &&
           Unescape(fields[2], disc.Date) && Unescape(fields[3], disc.Medium);
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

} // namespace

std::string DiscRecordPath(const std::string& albumDir) {
    return WithTrailingSlash(albumDir) + kDiscRecordName;
}

TDiscRecord ParseDiscRecord(std::string_view text) {
    TDiscRecord record;
    bool inDisc = false;
    bool first = true;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A last line without a newline is read as well, and a trailing CR is stripped so that CR
        // LF lines parse the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            first = false;
            // The header is skipped only as the very first line; anywhere else it counts as
            // damaged.
            if (line == kFirstLine) continue;
        }
        if (line.empty()) continue;
        const std::vector<std::string_view> fields = Fields(line);
        if (fields[0] == "disc") {
            TRecordedDisc disc;
            if (ReadDisc(fields, disc)) {
                record.Discs.push_back(std::move(disc));
                // A disc line opens a block even when the previous block had no end line, so a
                // cut-off block keeps the photos it had.
                inDisc = true;
                continue;
            }
        } else if (fields[0] == "photo" && inDisc) {
            TRecordedPhoto photo;
            if (ReadPhoto(fields, photo)) {
                record.Discs.back().Photos.push_back(std::move(photo));
                continue;
            }
        } else if (line == "end" && inDisc) {
            inDisc = false;
            continue;
        }
        // A photo line that cannot be read leaves its disc open for the lines after it.
        ++record.DamagedLines;
    }
    return record;
}

bool ReadDiscRecord(const std::string& path, TDiscRecord& record, std::string& error) {
    // record is cleared first, so a failure leaves it empty, while a missing file gives an empty
    // record rather than an error.
    record = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        error = "Can't read the record of discs " + path + ": " + ErrorText(errno);
        return false;
    }
    std::string text;
    char buffer[65536];
    long count = 0;
    while ((count = ReadAll(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(count));
    // errno is saved before close, which may change it.
    const int readError = errno;
    ::close(fd);
    if (count < 0) {
        error = "Can't read the record of discs " + path + ": " + ErrorText(readError);
        return false;
    }
    record = ParseDiscRecord(text);
    return true;
}

std::string DiscRecordBlock(const TRecordedDisc& disc) {
    std::string text = "disc\t" + Escaped(disc.VolumeId) + "\t" + Escaped(disc.Date) + "\t" +
                       Escaped(disc.Medium) + "\n";
    for (const TRecordedPhoto& photo : disc.Photos)
        text += "photo\t" + photo.Image.Hash + "\t" + std::to_string(photo.Image.Size) + "\t" +
                std::to_string(photo.Image.ModifiedNs) + "\t" + Escaped(photo.FileName) + "\n";
    return text + "end\n";
}

bool AppendToDiscRecord(const std::string& path, const TRecordedDisc& disc, std::string& error) {
    // O_APPEND puts each write at the end, O_NOFOLLOW refuses a symbolic link in place of the
    // file, and a missing file is created.
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "Can't write the record of discs " + path + ": " + ErrorText(errno);
        return false;
    }
    std::string text;
    struct stat info {};
    char last = '\n';
    if (::fstat(fd, &info) != 0) info.st_size = 0;
    // A new or empty file, or one whose size cannot be read, gets the header first.
    if (info.st_size == 0) text = std::string(kFirstLine) + "\n";
    // A line cut short by an earlier failure must not swallow the new disc's first line.
    else if (::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n')
        text = "\n";
    text += DiscRecordBlock(disc);
    // fsync must succeed too, so true means the block was flushed.
    const bool written = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    if (!written) {
        error = "Can't write the record of discs " + path + ": " + ErrorText(writeError);
        return false;
    }
    return true;
}

bool RecordHolds(const TDiscRecord& record, const TRecordedDisc& disc) {
    for (const TRecordedDisc& held : record.Discs) {
        // Date, size and modification time are ignored. A disc counts as held when its volume id
        // and medium match, and its photos' names and hashes match in the same order.
        if (held.VolumeId != disc.VolumeId || held.Medium != disc.Medium ||
            held.Photos.size() != disc.Photos.size())
            continue;
        bool same = true;
        for (size_t i = 0; same && i < held.Photos.size(); ++i)
            same = held.Photos[i].FileName == disc.Photos[i].FileName &&
                   held.Photos[i].Image.Hash == disc.Photos[i].Image.Hash;
        if (same) return true;
    }
    return false;
}

std::string RecordDateNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    // UTC as "YYYY-MM-DD HH:MM:SS", 19 characters, well within the buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}
