// The platform picture loader: the formats a picture file may have besides JPEG and HEIF
// (WebP, PNG, TIFF, GIF, BMP, ICO, EMF, WMF) are decoded by Qt's image readers.
#pragma once

#include <QByteArray>
#include <QList>

#include <string>
#include <vector>

// Registers a loader for every such format and returns the extensions Qt reads here (given
// as `readable`, by default those of this system's Qt). A format Qt cannot read here gets a
// loader that says which plugin is missing; EMF and WMF, which are rare, keep the "Unknown
// picture file extension" message.
std::vector<std::string> RegisterPlatformPictureLoaders(const QList<QByteArray>& readable);
std::vector<std::string> RegisterPlatformPictureLoaders();
