// The names a folder of albums may hold so that it can live on a USB stick or memory card
// (FAT32, exFAT) and be opened on any computer.
#pragma once

#include "tree_listing.h"

#include <cstdint>
#include <string>

// Files of this size or more do not fit on a FAT32 drive.
inline constexpr int64_t kFat32FileLimit = 4294967296LL;

// Why one name (no '/' in it) cannot be used on such a drive, in a few words, or empty: a
// character out of :*?"<>|\ or a control character, "." or "..", a final blank or dot (which
// those systems drop), more than 255 characters.
std::string PortableNameFault(const std::string& name);

// The first problem of `listing` written into a folder called `folderName`, as a sentence
// naming the file, or empty: a name fault, two names of one folder that differ only in letter
// case, or (with `fat32`) a file of 4 GiB or more.
std::string PortableListingProblem(const std::string& folderName, const TTreeListing& listing,
                                   bool fat32);
