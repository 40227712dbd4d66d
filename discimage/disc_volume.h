// Reading the file tree of an ISO 9660 volume, through its Joliet names when it has them, from
// an image file or from the disc in a drive. Damaged or hostile volumes (directories that loop,
// extents past the end, absurd sizes) end with a message, never with a crash or a hang. The tree
// is kept compactly (each name once, folders by number), so that what it takes grows no faster
// than the directory data it was read from, however deep or long its paths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where the blocks of a volume come from.
class TBlockSource {
public:
    virtual ~TBlockSource() = default;
    // Reads `count` 2048-byte blocks (at most MaxReadBlocks()) from `first`; false when they
    // could not be read.
    virtual bool Read(uint32_t first, uint32_t count, char* buffer) = 0;
    virtual uint32_t MaxReadBlocks() const = 0;
};

class TImageFileBlocks : public TBlockSource {
public:
    explicit TImageFileBlocks(const std::string& path);
    ~TImageFileBlocks() override;
    bool IsOpen() const { return FFd >= 0; }
    bool Read(uint32_t first, uint32_t count, char* buffer) override;
    uint32_t MaxReadBlocks() const override { return 1024; }  // 2 MiB a read

private:
    int FFd = -1;
};

// Reads `count` blocks from `first`; a stretch that fails is read again block by block, each
// block a few times. Unreadable blocks are left zero; their number is returned.
uint32_t ReadRetrying(TBlockSource& source, uint32_t first, uint32_t count, char* buffer);

struct TVolumeFile {
    uint32_t Folder = 0;  // its folder's number in the volume (0: the root)
    uint32_t NameAt = 0;  // its name in the volume's name bytes
    uint32_t NameSize = 0;
    uint32_t Start = 0;  // first block of the data
    uint32_t Size = 0;   // bytes
    const char* Damage = nullptr;  // why the data cannot be read; nullptr when they can
};

class TDiscVolume {
public:
    bool Joliet = false;
    uint32_t End = 0;  // the first block after the volume
    std::string VolumeId;  // the primary descriptor's, without its padding blanks

    // The file `name` in the folder `folder` ("" or "\" for the root, "\Images"), matched exactly
    // or else without regard to ASCII case; nullptr when there is none. A name may hold any
    // character, a backslash too.
    const TVolumeFile* Find(std::string_view folder, std::string_view name) const;
    // Its path, such as \Images\a.jpg.
    std::string PathOf(const TVolumeFile& file) const;
    size_t FileCount() const { return FFiles.size(); }

private:
    friend class TVolumeTreeReader;
    struct TFolder {
        uint32_t Folder, NameAt, NameSize;  // Folder: its parent's number
    };
    // Entries by folder and name, matched exactly or without regard to ASCII case: open
    // addressing over entry numbers + 1, each name once (the first entry of a name stands for
    // all), so that no set of names can make a lookup walk far.
    struct TNameIndex {
        bool Folded = false;
        std::vector<uint32_t> Slots;
    };

    std::string FNames;  // every name once, one after the other
    std::vector<TFolder> FFolders;  // the root first
    std::vector<TVolumeFile> FFiles;
    TNameIndex FFolderNames{false, {}}, FFoldedFolderNames{true, {}}, FFileNames{false, {}}, FFoldedFileNames{true, {}};

    std::string_view NameOf(uint32_t at, uint32_t size) const { return std::string_view(FNames).substr(at, size); }
    std::string FolderPath(uint32_t folder) const;
    // The entry of `entries` (folders or files) in `folder` called `name` as `index` matches
    // names, as a number; -1 for none.
    template <typename T>
    int64_t Lookup(const TNameIndex& index, const std::vector<T>& entries, uint32_t folder, std::string_view name) const;
    // Exactly, or else without regard to case.
    template <typename T>
    int64_t Lookup(const TNameIndex& exact, const TNameIndex& folded, const std::vector<T>& entries, uint32_t folder,
                   std::string_view name) const;
    template <typename T>
    void BuildIndex(TNameIndex& index, const std::vector<T>& entries);
    friend bool ReadDiscVolume(TBlockSource&, uint32_t, TDiscVolume&, std::string&);
};

// Reads the tree of the volume whose descriptors start 16 blocks after `sessionStart`. False
// with a message in `error` when the volume cannot be read.
bool ReadDiscVolume(TBlockSource& source, uint32_t sessionStart, TDiscVolume& volume, std::string& error);

// Reads the `size` bytes from block `start` into `bytes`, which grows only as far as blocks
// really arrive (a hostile size costs nothing before its blocks are there). False when a block
// cannot be read.
bool ReadExtent(TBlockSource& source, uint32_t start, uint32_t size, std::string& bytes);
