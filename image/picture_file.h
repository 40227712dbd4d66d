#pragma once
// Reading a picture file into a bitmap, the decoder chosen by the file's content (JPEG, HEIF,
// PNG, GIF, TIFF, WebP, BMP and ICO are known by their first bytes), or else by its extension.

#include "bitmap32.h"

#include <functional>
#include <string>
#include <vector>

// JPEG and HEIF (".heic", ".heif", ".hif", ".avif") are decoded here. Other formats come
// from decoders that a higher layer registers (the window layer registers its toolkit's
// readers for "png", "webp", "tif", "gif", "bmp", "ico" and the like).
using TPictureLoader = std::function<TBitmap32(const std::string& FileName)>;

// Extension without the dot, any case. A later registration replaces an earlier one.
void RegisterPictureLoader(const std::string& Extension, TPictureLoader Loader);

// Decodes FileName into an opaque bitmap (alpha 255 everywhere). A file whose
// content and extension disagree (JPEG data in "photo.bmp") is read by its content.
// Throws EImageError: "Unknown picture file extension (.xyz)" when neither the
// content nor the extension has a decoder, the decoder's own error otherwise.
TBitmap32 LoadPictureFile(const std::string& FileName);

// The extensions (lower case, no dot) of the picture files that are offered for opening,
// dropping and importing: JPEG, HEIF/AVIF, WebP, PNG, TIFF, GIF and BMP.
const std::vector<std::string>& PictureFileExtensions();
// Whether FileName ends in one of them, in any letter case.
bool HasPictureFileExtension(const std::string& FileName);

// Whether the file's first bytes are those of a JPEG file.
bool HoldsJpegData(const std::string& FileName);
