/*
 * Chooses a decoder for a picture file and runs it. The file's first 32 bytes are matched against
 * known signatures to get a format extension. FindLoader maps an extension to the built-in JPEG or
 * HEIF reader, or else to a loader in the mutex-guarded registry. The file-name extension is tried
 * only when the content gives no loader.
 */
#include "picture_file.h"

#include "heif_io.h"
#include "image_error.h"
#include "jpeg_io.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

namespace {

std::string LowerAscii(std::string text)
{
    // Only A to Z are changed; bytes outside ASCII pass through unchanged.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    return text;
}

// The text after the last dot of the file-name part ("" when there is none).
std::string ExtensionOf(const std::string& fileName)
{
    const std::size_t nameStart = fileName.find_last_of('/');
    // A dot before the last slash belongs to a folder: "a.b/c" gives "".
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart))
        return {};
    return fileName.substr(dot + 1);
}

// The format a file's first bytes show, as its usual extension; "" when they show none
// that is read here (or the file cannot be opened: its loader then says why).
std::string ExtensionByContent(const std::string& fileName)
{
    struct TSignature {
        const char* Bytes;
        std::size_t Size;
        const char* Extension;
    };
    static const TSignature signatures[] = {
        {"\xFF\xD8\xFF", 3, "jpg"}, {"BM", 2, "bmp"},        {"\0\0\1\0", 4, "ico"},
        {"\x89PNG", 4, "png"},     {"GIF8", 4, "gif"},      {"II*\0", 4, "tif"},
        {"MM\0*", 4, "tif"}};
    std::array<std::uint8_t, 32> head{};
    std::ifstream file(fileName, std::ios::binary);
    file.read(reinterpret_cast<char*>(head.data()), head.size());
    const auto got = std::size_t(file.gcount());
    // A signature is compared only when at least its length was read, so a 2-byte "BM" file can
    // match but never the 4-byte PNG signature; the first match in table order wins.
    for (const TSignature& signature : signatures)
        if (got >= signature.Size && std::memcmp(head.data(), signature.Bytes, signature.Size) == 0)
            return signature.Extension;
    // WebP needs "RIFF" at offset 0 and "WEBP" at offset 8, so at least 12 bytes.
    if (got >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WEBP", 4) == 0)
        return "webp";
    if (HoldsHeifData(head.data(), got))
        return HeifFormatName(head.data(), got) == "AVIF" ? "avif" : "heic";
    return {};
}

bool IsHeifExtension(const std::string& key)
{
    return key == "heic" || key == "heif" || key == "hif" || key == "avif";
}

struct TLoaderRegistry {
    // The lock guards `loaders` for both RegisterPictureLoader and FindLoader.
    std::mutex lock;
    std::map<std::string, TPictureLoader> loaders;
};

TLoaderRegistry& Registry()
{
    static TLoaderRegistry registry;
    return registry;
}

TPictureLoader FindLoader(const std::string& extension)
{
    const std::string key = LowerAscii(extension);
    // These names are answered before the registry is consulted, so a loader registered under them
    // is never used.
    if (key == "jpg" || key == "jpeg")
        return [](const std::string& fileName) { return ReadJpegFile(fileName); };
    if (IsHeifExtension(key))
        return [](const std::string& fileName) { return ReadHeifFile(fileName); };
    TLoaderRegistry& registry = Registry();
    const std::lock_guard<std::mutex> guard(registry.lock);
    const auto found = registry.loaders.find(key);
    // The loader is returned as a copy, so it runs after the lock is released; an empty
    // TPictureLoader means no decoder.
    return found == registry.loaders.end() ? TPictureLoader{} : found->second;
}

}  // namespace

void RegisterPictureLoader(const std::string& Extension, TPictureLoader Loader)
{
    TLoaderRegistry& registry = Registry();
    const std::lock_guard<std::mutex> guard(registry.lock);
    // The key is lowered, so "PNG" and "png" share one entry, and a later registration overwrites
    // an earlier one.
    registry.loaders[LowerAscii(Extension)] = std::move(Loader);
}

const std::vector<std::string>& PictureFileExtensions()
{
    // "ico" is absent here even though content detection can yield it.
    static const std::vector<std::string> extensions = {"jpg", "jpeg", "heic", "heif", "hif", "avif", "webp",
                                                        "png", "tif", "tiff", "gif", "bmp"};
    return extensions;
}

bool HasPictureFileExtension(const std::string& FileName)
{
    const std::string extension = LowerAscii(ExtensionOf(FileName));
    const auto& known = PictureFileExtensions();
    // A name without an extension gives "", which is not in the list.
    return std::find(known.begin(), known.end(), extension) != known.end();
}

bool HoldsJpegData(const std::string& FileName)
{
    return ExtensionByContent(FileName) == "jpg";
}

TBitmap32 LoadPictureFile(const std::string& FileName)
{
    const std::string extension = ExtensionOf(FileName);
    // Content comes first: JPEG data in "photo.bmp" goes to the JPEG reader. ICO content with no
    // "ico" loader registered falls back to the name's extension.
    TPictureLoader loader = FindLoader(ExtensionByContent(FileName));
    if (!loader)
        loader = FindLoader(extension);
    if (!loader)
        throw EImageError("Unknown picture file extension (." + extension + ")");
    TBitmap32 bitmap = loader(FileName);
    // Every decoder's result is made opaque here.
    bitmap.ResetAlpha();
    return bitmap;
}
