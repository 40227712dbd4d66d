#pragma once
// What a photo's metadata tells about its taking, as text to show: when, with what, how and
// where. Fields the photo does not carry (or carries damaged) are empty.

#include "jpeg_metadata.h"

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

// The position as "48.8567, 2.2944" and as a geo: link (RFC 5870).
std::string PositionText(const TGeoPosition& Position);
std::string GeoUri(const TGeoPosition& Position);
