// The disc file tree as a list of folders and files with relative paths ("Images/a.jpg"), for
// the jobs that write the disc's content somewhere other than a disc: a folder or a zip file.
#pragma once

#include "disc_entries.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TListedFile {
    std::string Path;               // relative, '/' between the names
    const TFEntry* Entry = nullptr; // its contents: SourcePath on disk or Data in memory
    int64_t Size = 0;
};

struct TTreeListing {
    std::vector<std::string> Folders; // relative paths, every parent before its children
    std::vector<TListedFile> Files;   // in the order of the disc's file data
    int64_t Bytes = 0;                // the files' sizes together
};

// The current process-wide tree. Names are the long (Joliet) names, without the "." the tree
// appends to names that have none.
TTreeListing ListTree();

// Reads the contents of `file` in pieces of at most `pieceSize` bytes (only the last one
// shorter) into `sink`, which returns false to stop. False, with a reason in `error` when the
// source cannot be read or has changed its size; no error when the sink stopped.
bool ReadListedFile(const TListedFile& file, size_t pieceSize,
                    const std::function<bool(const char* data, size_t size)>& sink,
                    std::string& error);
