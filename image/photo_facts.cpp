/*
 * Turns a photo's EXIF data into display text: date, camera, lens, exposure, aperture, ISO, focal
 * length and GPS position. PhotoFactsOf reads each field through the library's lookup helpers,
 * Positive turns rationals into numbers, and Number formats those numbers with a point and no
 * trailing zeros. ReadPhotoInfo adds the file name, byte size and JPEG pixel size to those facts
 * from the whole file. PhotoDateTaken parses only the file's first 256 KB and keeps a date only in
 * the standard "dddd-dd-dd dd:dd:dd" form.
 */
#include "photo_facts.h"

#include "file_io.h"
#include "jpeg_io.h"
#include "metadata_parts.h"
#include "source_metadata.h"

#include <cctype>
#include <charconv>
#include <fstream>

namespace {

using TField = Exiv2::ExifData::const_iterator;

// Trims the spaces and NULs that cameras pad their texts with.
std::string Trimmed(std::string text) {
    // Trailing padding is popped first, then the leading part is skipped by index so the text is
    // copied only once: "  Canon\0\0" becomes "Canon".
    const auto padding = [](char c) { return c == ' ' || c == '\0'; };
    while (!text.empty() && padding(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && padding(text[start])) ++start;
    return text.substr(start);
}

std::string Text(const Exiv2::ExifData& exif, TField field) {
    // An absent field gives an empty string instead of throwing, so callers can assign the result
    // unconditionally.
    return field == exif.end() ? std::string() : Trimmed(field->toString());
}

// A positive rational value, or nothing for an absent, empty or nonsensical one.
std::optional<double> Positive(const Exiv2::ExifData& exif, TField field, long index = 0) {
    // A field with no more than `index` values gives nothing, so toRational is never asked for a
    // value the field lacks.
    if (field == exif.end() || field->count() <= index) return std::nullopt;
    const Exiv2::Rational value = field->toRational(index);
    // A zero denominator would divide by zero, and a negative denominator is caught by the
    // quotient test: 1/-125 gives -0.008 and so nothing.
    if (value.second == 0 || value.first <= 0 || double(value.first) / value.second <= 0) return std::nullopt;
    return double(value.first) / value.second;
}

// Up to `decimals` places, with trailing zeros dropped ("2.8", "35", "0.5"); always with a
// point, whatever the user's locale.
std::string Number(double value, int decimals) {
    // Fixed notation of the largest double needs 309 integer digits, so 400 bytes leave room for
    // the point and the at most 6 decimals used in this file.
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    std::string result(text, end);
    // Zeros are trimmed only after a point, so "100" from 0 decimals keeps its zeros, while 2.80
    // becomes "2.8" and 35.0 becomes "35".
    if (result.find('.') != std::string::npos) {
        while (result.back() == '0') result.pop_back();
        if (result.back() == '.') result.pop_back();
    }
    return result;
}

// "2024:05:17 14:03:21" as "2024-05-17 14:03:21"; anything else as it is written.
std::string DateText(std::string date) {
    // Only positions 4 and 7 are checked, so any text of 10 or more characters with colons there
    // is rewritten, and shorter text is kept as is.
    if (date.size() >= 10 && date[4] == ':' && date[7] == ':') date[4] = date[7] = '-';
    return date;
}

std::string ExposureText(double seconds) {
    // Under a second, the reciprocal is rounded to a whole number: 0.008 gives "1/125 s" and 0.3
    // gives "1/3 s". At a second or more, one decimal is kept: 2.5 gives "2.5 s".
    if (seconds < 1) return "1/" + Number(1 / seconds, 0) + " s";
    return Number(seconds, 1) + " s";
}

// Degrees, minutes and seconds with their reference letter; nothing when any part is absent
// or the angle lies outside `limit`.
std::optional<double> Angle(const Exiv2::ExifData& exif, const char* key, const char* refKey, char negative,
                            double limit) {
    const TField field = exif.findKey(Exiv2::ExifKey(key));
    const TField ref = exif.findKey(Exiv2::ExifKey(refKey));
    // Exactly three values are required: degrees, minutes and seconds.
    if (field == exif.end() || ref == exif.end() || field->count() != 3) return std::nullopt;
    double angle = 0, unit = 1;
    // The divisor grows 1, 60, 3600: 48/1, 51/1 and 2400/100 give 48 + 51/60 + 24/3600 = 48.8567.
    for (long i = 0; i < 3; ++i, unit *= 60) {
        const Exiv2::Rational part = field->toRational(i);
        if (part.second == 0 || part.first < 0) return std::nullopt;
        angle += double(part.first) / part.second / unit;
    }
    // Angles above the limit (90 for latitude, 180 for longitude) give no position at all.
    if (!(angle <= limit)) return std::nullopt;
    const std::string side = Trimmed(ref->toString());
    // Only a one-letter reference equal to `negative` ('S' or 'W') flips the sign; any other
    // reference, including an empty one, leaves the angle positive.
    return side.size() == 1 && side[0] == negative ? -angle : angle;
}

}  // namespace

TPhotoFacts PhotoFactsOf(const TPhotoMetadata& Metadata) {
    TPhotoFacts facts;
    // Empty metadata returns all-empty facts without asking for Parts().
    if (Metadata.Empty()) return facts;
    const Exiv2::ExifData& exif = Metadata.Parts()->Exif;
    try {
        facts.DateTaken = DateText(Text(exif, Exiv2::dateTimeOriginal(exif)));
        facts.CameraMake = Text(exif, Exiv2::make(exif));
        facts.CameraModel = Text(exif, Exiv2::model(exif));
        const TField lensModel = exif.findKey(Exiv2::ExifKey("Exif.Photo.LensModel"));
        // The Exif.Photo.LensModel tag wins whenever it exists, even if it trims to nothing; only
        // without it is the library's lensName lookup used.
        facts.Lens = lensModel != exif.end() ? Text(exif, lensModel) : Text(exif, Exiv2::lensName(exif));
        if (const auto time = Positive(exif, Exiv2::exposureTime(exif))) facts.ExposureTime = ExposureText(*time);
        // A rational 28/10 gives "f/2.8"; ISO is rounded to a whole number.
        if (const auto f = Positive(exif, Exiv2::fNumber(exif))) facts.Aperture = "f/" + Number(*f, 1);
        if (const auto iso = Positive(exif, Exiv2::isoSpeed(exif))) facts.Iso = Number(*iso, 0);
        if (const auto focal = Positive(exif, Exiv2::focalLength(exif))) facts.FocalLength = Number(*focal, 1) + " mm";
        const auto latitude = Angle(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'S', 90);
        const auto longitude = Angle(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'W', 180);
        // A position is kept only when both latitude and longitude were read.
        if (latitude && longitude) facts.Position = TGeoPosition{*latitude, *longitude};
    } catch (const std::exception&) {
        // a field the library cannot convert: the facts read so far stand
    }
    return facts;
}

std::string PositionText(const TGeoPosition& Position) {
    // Six decimals with trailing zeros dropped, so 48.856700 is shown as "48.8567".
    return Number(Position.Latitude, 6) + ", " + Number(Position.Longitude, 6);
}

std::string GeoUri(const TGeoPosition& Position) {
    // Unlike PositionText, there is no space after the comma.
    return "geo:" + Number(Position.Latitude, 6) + "," + Number(Position.Longitude, 6);
}

TPhotoInfo ReadPhotoInfo(const std::string& FileName) {
    TPhotoInfo info;
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    info.FileName = FileName.substr(FileName.find_last_of('/') + 1);
    std::vector<std::uint8_t> data;
    try {
        data = ReadWholeFile(FileName);
    } catch (const std::exception&) {
        // An unreadable file gives info with only its name filled in.
        return info;
    }
    info.FileSize = data.size();
    // SourceMetadata also parses HEIF data, so HEIF files get facts, while the pixel size below
    // comes only from JPEG parsing.
    const TPhotoMetadata metadata = SourceMetadata(data.data(), data.size());
    info.Facts = PhotoFactsOf(metadata);
    try {
        // When JpegPixelSize throws, Width and Height stay 0.
        const TPixelSize size = JpegPixelSize(data.data(), data.size());
        info.Width = size.Width;
        info.Height = size.Height;
    } catch (const std::exception&) {
        // not a JPEG we can read: no size
    }
    return info;
}

namespace {

bool IsStandardDate(const std::string& date) {
    // 'd' marks a digit position, and every other character must match exactly; sizeof minus 1
    // drops the terminating NUL, leaving 19 characters.
    static const char kForm[] = "dddd-dd-dd dd:dd:dd";
    if (date.size() != sizeof kForm - 1) return false;
    for (std::size_t i = 0; i < date.size(); ++i)
        if (kForm[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(date[i])) : date[i] != kForm[i]) return false;
    return true;
}

}  // namespace

std::string PhotoDateTaken(const std::string& FileName) {
    // The EXIF block is at most 64 KB and comes early; this leaves room for others before it.
    constexpr std::size_t kHeaderBytes = 256 * 1024;
    std::ifstream file(FileName, std::ios::binary);
    std::vector<std::uint8_t> start(kHeaderBytes);
    file.read(reinterpret_cast<char*>(start.data()), std::streamsize(start.size()));
    // Only the bytes actually read are kept: a 40 KB file leaves 40 KB, and a file that cannot be
    // opened leaves none.
    start.resize(std::size_t(file.gcount()));
    // The header bytes go straight to FromData, not through SourceMetadata's HEIF branch.
    const std::string date = PhotoFactsOf(TPhotoMetadata::FromData(start.data(), start.size())).DateTaken;
    // DateText only swaps colons, so any other form, such as a bare "2024-05-17", is rejected here
    // and gives an empty string.
    return IsStandardDate(date) ? date : std::string();
}
