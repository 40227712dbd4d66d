#include "jpeg_metadata.h"

#include "metadata_parts.h"

#include <cstring>
#include <exception>
#include <mutex>
#include <utility>

namespace {

// The library's XMP parser is not safe on two threads at once (the disc's web pages read
// photos' dates on a thread of their own); it takes this lock around its work.
void LockXmp(void* mutex, bool lock) {
    if (lock) static_cast<std::mutex*>(mutex)->lock();
    else static_cast<std::mutex*>(mutex)->unlock();
}

// The library reports what it skips in damaged metadata on stderr; we leave those parts
// out silently instead. Its XMP parser must be set up once before any use.
void PrepareLibrary() {
    static std::mutex xmpLock;
    static const bool ready = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        return Exiv2::XmpParser::initialize(LockXmp, &xmpLock);
    }();
    (void)ready;
}

// Sets an existing field to Text, parsed in the field's own type; absent fields stay absent.
template <class TData, class TKey>
void Correct(TData& data, const TKey& key, const std::string& text) {
    const auto field = data.findKey(key);
    if (field != data.end()) field->setValue(text);
}

void CorrectForPixels(TPhotoMetadata::TParts& parts, int width, int height) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    for (const auto& [key, text] : {std::pair{"Exif.Image.Orientation", "1"}, {"Exif.Image.ImageWidth", w.c_str()},
                                    {"Exif.Image.ImageLength", h.c_str()}, {"Exif.Photo.PixelXDimension", w.c_str()},
                                    {"Exif.Photo.PixelYDimension", h.c_str()}})
        Correct(parts.Exif, Exiv2::ExifKey(key), text);
    for (const auto& [key, text] : {std::pair{"Xmp.tiff.Orientation", "1"}, {"Xmp.tiff.ImageWidth", w.c_str()},
                                    {"Xmp.tiff.ImageLength", h.c_str()}, {"Xmp.exif.PixelXDimension", w.c_str()},
                                    {"Xmp.exif.PixelYDimension", h.c_str()}})
        Correct(parts.Xmp, Exiv2::XmpKey(key), text);
    Exiv2::ExifThumb(parts.Exif).erase();
}

std::unique_ptr<Exiv2::Image> OpenImage(const std::uint8_t* data, std::size_t size) {
    return std::unique_ptr<Exiv2::Image>(Exiv2::ImageFactory::open(data, long(size)).release());
}

// Jpeg with the given parts written into it; throws what the library throws.
std::vector<std::uint8_t> WriteParts(const std::vector<std::uint8_t>& jpeg, const TPhotoMetadata::TParts& parts) {
    const std::unique_ptr<Exiv2::Image> image = OpenImage(jpeg.data(), jpeg.size());
    image->setExifData(parts.Exif);
    image->setXmpData(parts.Xmp);
    image->setIptcData(parts.Iptc);
    if (!parts.Icc.empty()) {
        Exiv2::DataBuf icc(parts.Icc.data(), long(parts.Icc.size()));
        image->setIccProfile(icc, false);
    }
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.open();
    io.seek(0, Exiv2::BasicIo::beg);
    const std::size_t size = io.size();
    const Exiv2::byte* data = io.mmap();
    std::vector<std::uint8_t> written(data, data + size);
    io.munmap();
    io.close();
    return written;
}

// A JPEG's header segments (up to the image data, or as far as they are complete), where the
// metadata lies, closed by an end marker: the library then reads no more than that. Without
// its EXIF blocks when asked, which the library refuses whole when their TIFF header is
// damaged, taking the intact parts with them.
struct TJpegHeader {
    std::vector<std::uint8_t> Segments;
    std::size_t ImageData = 0;  // where the image data start (their SOS marker); 0 when not reached
};

TJpegHeader JpegHeader(const std::uint8_t* data, std::size_t size, bool withExif) {
    static const std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    TJpegHeader header;
    header.Segments.assign(data, data + std::min<std::size_t>(size, 2));
    std::size_t at = 2;
    while (at + 4 <= size && data[at] == 0xFF) {
        const std::uint8_t marker = data[at + 1];
        if (marker == 0xDA) header.ImageData = at;
        if (marker == 0xDA || marker == 0xD9) break;  // image data or end: no more metadata
        const std::size_t length = std::size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || at + 2 + length > size) break;
        const bool exif = marker == 0xE1 && length >= 2 + sizeof kExif && std::memcmp(data + at + 4, kExif, sizeof kExif) == 0;
        if (withExif || !exif) header.Segments.insert(header.Segments.end(), data + at, data + at + 2 + length);
        at += 2 + length;
    }
    const std::uint8_t end[2] = {0xFF, 0xD9};
    header.Segments.insert(header.Segments.end(), end, end + 2);
    return header;
}

// Jpeg with the parts written into it. The library rewrites all of what it is given, a copy
// of the photo's megabytes each time; so it is given the header alone, and the image data
// are joined on after what it writes.
std::vector<std::uint8_t> WriteInto(const std::vector<std::uint8_t>& jpeg, const TPhotoMetadata::TParts& parts) {
    const TJpegHeader header = JpegHeader(jpeg.data(), jpeg.size(), true);
    if (header.ImageData == 0) return WriteParts(jpeg, parts);
    std::vector<std::uint8_t> written = WriteParts(header.Segments, parts);
    if (written.size() < 2 || written[written.size() - 2] != 0xFF || written.back() != 0xD9)
        return WriteParts(jpeg, parts);
    written.resize(written.size() - 2);  // the end marker the header was given
    written.insert(written.end(), jpeg.begin() + std::ptrdiff_t(header.ImageData), jpeg.end());
    return written;
}

// The library's readers of movie containers can run for minutes over a few damaged bytes;
// and no picture we read is one (HEIF metadata comes through libheif).
// The numbers are the library's ImageType values (bmff 19, riff 20, mkv 21, qtime 22, asf 24),
// whose own headers do not build on their own in this version.
bool IsMovieType(int type) {
    return type == 19 || type == 20 || type == 21 || type == 22 || type == 24;
}

std::unique_ptr<Exiv2::Image> ReadImageMetadata(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<Exiv2::Image> image = OpenImage(data, size);
    image->readMetadata();
    return image;
}

}  // namespace

TPhotoMetadata TPhotoMetadata::FromData(const std::uint8_t* Data, std::size_t Size) {
    TPhotoMetadata metadata;
    if (Data == nullptr || Size == 0) return metadata;
    PrepareLibrary();
    try {
        std::unique_ptr<Exiv2::Image> image;
        const int type = Exiv2::ImageFactory::getType(Data, long(Size));
        if (IsMovieType(type)) return metadata;
        if (type != Exiv2::ImageType::jpeg) {
            image = ReadImageMetadata(Data, Size);
        } else {
            try {
                const std::vector<std::uint8_t> header = JpegHeader(Data, Size, true).Segments;
                image = ReadImageMetadata(header.data(), header.size());
            } catch (const std::exception&) {
                const std::vector<std::uint8_t> header = JpegHeader(Data, Size, false).Segments;
                image = ReadImageMetadata(header.data(), header.size());
            }
        }
        auto parts = std::make_shared<TParts>();
        parts->Exif = image->exifData();
        parts->Xmp = image->xmpData();
        parts->Iptc = image->iptcData();
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf* icc = image->iccProfile();
            parts->Icc.assign(icc->pData_, icc->pData_ + icc->size_);
        }
        if (!parts->Exif.empty() || !parts->Xmp.empty() || !parts->Iptc.empty() || !parts->Icc.empty())
            metadata.FParts = std::move(parts);
    } catch (const std::exception&) {
        // unreadable or unknown to the library: no metadata
    }
    return metadata;
}

TPhotoMetadata TPhotoMetadata::FromBlocks(const std::vector<std::uint8_t>& Exif, const std::vector<std::uint8_t>& Xmp,
                                          const std::vector<std::uint8_t>& Icc) {
    PrepareLibrary();
    auto parts = std::make_shared<TParts>();
    try {
        if (!Exif.empty()) Exiv2::ExifParser::decode(parts->Exif, Exif.data(), std::uint32_t(Exif.size()));
    } catch (const std::exception&) {
        parts->Exif.clear();  // damaged: left out
    }
    try {
        if (!Xmp.empty() && Exiv2::XmpParser::decode(parts->Xmp, std::string(Xmp.begin(), Xmp.end())) != 0)
            parts->Xmp.clear();
    } catch (const std::exception&) {
        parts->Xmp.clear();
    }
    parts->Icc = Icc;
    TPhotoMetadata metadata;
    if (!parts->Exif.empty() || !parts->Xmp.empty() || !parts->Icc.empty()) metadata.FParts = std::move(parts);
    return metadata;
}

// A part that the library cannot write (damaged EXIF, a block too large for its marker)
// is dropped and the rest tried again: EXIF first, as it is the part most often damaged,
// then XMP and IPTC, and last the colour profile alone.
std::vector<std::uint8_t> TPhotoMetadata::AddTo(std::vector<std::uint8_t> Jpeg, int Width, int Height) const {
    if (Empty()) return Jpeg;
    PrepareLibrary();
    TParts parts = *FParts;
    try {
        CorrectForPixels(parts, Width, Height);
    } catch (const std::exception&) {
        parts.Exif.clear();
        parts.Xmp.clear();
    }
    for (int attempts = 3; attempts > 0; --attempts) {
        try {
            return WriteInto(Jpeg, parts);
        } catch (const std::exception&) {
            if (!parts.Exif.empty()) {
                parts.Exif.clear();
            } else {
                parts.Xmp.clear();
                parts.Iptc.clear();
            }
        }
    }
    return Jpeg;
}
