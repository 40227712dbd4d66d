#pragma once
// What a photo's metadata tells about its taking, as text to show: when, with what, how and
// where. Fields the photo does not carry (or carries damaged) are empty.

#include "jpeg_metadata.h"

#include <cstdint>
#include <optional>
#include <string>

struct TGeoPosition {
    double Latitude;   // degrees, north positive
    double Longitude;  // degrees, east positive
};

struct TPhotoFacts {
    std::string DateTaken;  // "2024-05-17 14:03:21"
    std::string CameraMake, CameraModel, Lens;
    std::string ExposureTime;  // "1/125 s"
    std::string Aperture;      // "f/2.8"
    std::string Iso;           // "200"
    std::string FocalLength;   // "35 mm"
    std::optional<TGeoPosition> Position;
};

TPhotoFacts PhotoFactsOf(const TPhotoMetadata& Metadata);

// What the "Photo Information" window shows of a picture file.
struct TPhotoInfo {
    std::string FileName;  // without its folder; empty for scanned and new pictures
    int Width = 0, Height = 0;  // as the picture is shown (stood upright); 0 when unknown
    std::uint64_t FileSize = 0;
    TPhotoFacts Facts;
};

// The information of a picture file; what cannot be read of it is left empty.
TPhotoInfo ReadPhotoInfo(const std::string& FileName);

// The date a JPEG file says its photo was taken, as "2024-05-17 14:03:21"; empty when it
// does not say so in that form. Reads no more than the file's start, where its header lies.
std::string PhotoDateTaken(const std::string& FileName);

// The position as "48.8567, 2.2944" and as a geo: link (RFC 5870).
std::string PositionText(const TGeoPosition& Position);
std::string GeoUri(const TGeoPosition& Position);
