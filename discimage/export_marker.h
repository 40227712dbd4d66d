// The marker an export leaves in its folder: the list of every file it wrote, so that a later
// export into the same folder replaces those files and nothing else.
#pragma once

#include <set>
#include <string>

inline constexpr char kExportMarker[] = ".fotolark-export";

// Whether `path` (relative, as a marker lists it) is a regular file reached from `folder` through
// real folders only: never through "..", a link, or past a NUL.
bool PlainFileBelow(const std::string& folder, const std::string& path);

// The marker's contents for `files` (relative paths, '/' between the names).
std::string ExportMarkerText(const std::set<std::string>& files);

// The files an earlier export wrote, from its marker in `folder`, kept only where they are still
// plain files inside the folder; false when the folder holds no marker. A marker may come with a
// USB stick from anywhere: no line of it leads out of the folder, also not through a link.
bool ReadExportMarker(const std::string& folder, std::set<std::string>& files);
