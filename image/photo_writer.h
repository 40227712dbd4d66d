#pragma once
// Writing a picture as a JPEG that keeps what the file it came from carried: its metadata
// always, and its compressed data too when the picture was only turned and flipped.

#include "bitmap32.h"
#include "edit_history.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Bitmap as JPEG of the given quality (1..100), with the metadata of Source (the bytes of
// the file it was loaded from; empty for scanned and new pictures). When Turns holds the
// quarter turns and flips that are all that was done to it since Source was loaded, Source
// is turned without loss instead of Bitmap being encoded, where that can be done.
std::vector<std::uint8_t> EncodePhotoJpeg(const TBitmap32& Bitmap, int Quality, const std::vector<std::uint8_t>& Source,
                                          const std::optional<std::vector<TEditKind>>& Turns);

// The same written over Target (see ReplaceFile), the source read from SourceFile ("" for
// none; a file that cannot be read gives no metadata). Returns the size written.
std::uint64_t WritePhotoJpeg(const TBitmap32& Bitmap, const std::string& Target, int Quality,
                             const std::string& SourceFile, const std::optional<std::vector<TEditKind>>& Turns);
