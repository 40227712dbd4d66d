/*
 * Builds camera-like JPEG test files and reads them back. SamplePhoto encodes pixels to a plain
 * JPEG and opens that buffer in memory with the metadata library. It then attaches EXIF from
 * AddExif, plus XMP, IPTC and the profile from SampleIccProfile, and copies the rewritten bytes
 * out through ContentsOf. The other functions inspect a finished JPEG: ExivFields through the
 * exiv2 command, EmbeddedIccProfile through the library, and QuantTables through libjpeg's header
 * reader.
 */
#include "sample_photo.h"

#include "jpeg_io.h"
#include "test_pictures.h"

#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <jpeglib.h>
#include <sstream>
#include <stdexcept>

namespace {

// Copies the whole content of an image's I/O object; after writeMetadata this is the rewritten
// JPEG. The object is opened and mapped only for the copy and is closed before returning.
std::vector<std::uint8_t> ContentsOf(Exiv2::BasicIo& io) {
    io.open();
    const Exiv2::byte* data = io.mmap();
    std::vector<std::uint8_t> contents(data, data + io.size());
    io.munmap();
    io.close();
    return contents;
}

// Only the orientation comes from the caller; every other value is fixed, so tests can compare
// against it. The thumbnail is a 16x12 noise JPEG at quality 70 with seed 5, so it is the same on
// every call.
void AddExif(Exiv2::ExifData& exif, int orientation) {
    exif["Exif.Image.Make"] = "Fotolark Test Camera Works";
    exif["Exif.Image.Model"] = "FT-100";
    exif["Exif.Image.Orientation"] = std::uint16_t(orientation);
    exif["Exif.Image.Software"] = "sample maker";
    exif["Exif.Photo.DateTimeOriginal"] = "2024:05:17 14:03:21";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.Photo.ISOSpeedRatings"] = std::uint16_t(200);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(35, 1);
    exif["Exif.Photo.LensModel"] = "FT 35mm F2.8";
    exif["Exif.Photo.PixelXDimension"] = std::uint32_t(4000);
    exif["Exif.Photo.PixelYDimension"] = std::uint32_t(3000);
    Exiv2::DataValue makerNote(Exiv2::undefined);
    const Exiv2::byte note[] = {'F', 'T', 'N', 'O', 'T', 'E', 0, 1, 2, 3, 4, 5, 6, 7, 0xfe, 0xff};
    makerNote.read(note, sizeof note);
    exif["Exif.Photo.MakerNote"] = makerNote;
    exif["Exif.GPSInfo.GPSVersionID"] = "2 3 0 0";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 2404/100";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    exif["Exif.GPSInfo.GPSLongitude"] = "2/1 17/1 4000/100";
    const std::vector<std::uint8_t> thumb = EncodeJpeg(NoisePicture(16, 12, 5), 70);
    Exiv2::ExifThumb(exif).setJpegThumbnail(thumb.data(), long(thumb.size()));
}

}  // namespace

std::vector<std::uint8_t> SampleIccProfile() {
    // A header that readers accept (size, signature "acsp" at 36), the rest a pattern.
    std::vector<std::uint8_t> icc(512);
    for (std::size_t i = 0; i < icc.size(); ++i) icc[i] = std::uint8_t(i * 7 + 3);
    // Bytes 0 to 3 hold the profile size big-endian: 0x00000200 is 512, which matches the vector's
    // length.
    icc[0] = 0, icc[1] = 0, icc[2] = 2, icc[3] = 0;
    icc[36] = 'a', icc[37] = 'c', icc[38] = 's', icc[39] = 'p';
    return icc;
}

std::vector<std::uint8_t> SamplePhoto(const TBitmap32& Pixels, int Quality, int Orientation) {
    const std::vector<std::uint8_t> plain = EncodeJpeg(Pixels, Quality);
    Exiv2::XmpParser::initialize();
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(plain.data(), long(plain.size()));
    Exiv2::ExifData exif;
    AddExif(exif, Orientation);
    image->setExifData(exif);
    Exiv2::XmpData xmp;
    xmp["Xmp.dc.subject"] = "harbour";
    xmp["Xmp.xmp.Rating"] = "4";
    // XMP carries the same orientation as EXIF, written as a decimal string.
    xmp["Xmp.tiff.Orientation"] = std::to_string(Orientation);
    image->setXmpData(xmp);
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.Keywords"] = "boats";
    iptc["Iptc.Application2.Caption"] = "Evening at the harbour";
    iptc["Iptc.Application2.City"] = "Paris";
    image->setIptcData(iptc);
    const std::vector<std::uint8_t> icc = SampleIccProfile();
    Exiv2::DataBuf profile(icc.data(), long(icc.size()));
    image->setIccProfile(profile, false);
    // The set calls above only stage their blocks; nothing reaches the buffer until writeMetadata.
    image->writeMetadata();
    return ContentsOf(image->io());
}

std::multimap<std::string, std::string> ExivFields(const std::vector<std::uint8_t>& Jpeg) {
    TScratchFolder folder;
    const std::string file = folder.File("listed.jpg");
    WriteBytes(file, Jpeg);
    // The command reads a file, not memory, so the bytes go to a scratch file first; both are
    // removed when folder goes out of scope. stderr is discarded, and only a failure of popen
    // itself throws.
    FILE* listing = popen(("exiv2 -q -pa '" + file + "' 2>/dev/null").c_str(), "r");
    if (listing == nullptr) throw std::runtime_error("cannot run exiv2");
    std::string text;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, listing)) > 0;) text.append(chunk, got);
    pclose(listing);
    std::multimap<std::string, std::string> fields;
    std::istringstream lines(text);
    // Each non-empty line is keyed by its text up to the first space, with the whole line as the
    // value; a multimap keeps keys that occur more than once.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) fields.emplace(line.substr(0, line.find(' ')), line);
    return fields;
}

std::vector<std::uint8_t> EmbeddedIccProfile(const std::vector<std::uint8_t>& Jpeg) {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(Jpeg.data(), long(Jpeg.size()));
    image->readMetadata();
    // A JPEG without a profile gives an empty vector, not an error.
    if (!image->iccProfileDefined()) return {};
    const Exiv2::DataBuf* icc = image->iccProfile();
    return std::vector<std::uint8_t>(icc->pData_, icc->pData_ + icc->size_);
}

TQuantTables QuantTables(const std::vector<std::uint8_t>& Jpeg, bool Transposed) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, Jpeg.data(), static_cast<unsigned long>(Jpeg.size()));
    // Only the header is read: the quantisation tables are known after it, and no pixels are
    // decoded.
    jpeg_read_header(&info, TRUE);
    TQuantTables tables;
    // Unused slots are null and skipped, so the result holds the defined tables in slot order with
    // no gaps.
    for (const JQUANT_TBL* table : info.quant_tbl_ptrs) {
        if (table == nullptr) continue;
        std::array<unsigned, 64>& values = tables.emplace_back();
        // Transposing swaps row and column of the 8x8 grid. Entry 1 (row 0, column 1) lands at 8
        // (row 1, column 0), and entry 8 lands at 1.
        for (int i = 0; i < 64; ++i) values[std::size_t(Transposed ? i % 8 * 8 + i / 8 : i)] = table->quantval[i];
    }
    jpeg_destroy_decompress(&info);
    return tables;
}
