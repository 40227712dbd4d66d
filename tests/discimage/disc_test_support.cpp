/*
 * Helpers shared by the disc tool tests. They provide a scratch folder that removes itself, byte
 * and folder-tree readers, and shell command runners with quoting. Other helpers drive an image
 * write on a burner to its end and extract sectors and integers from image bytes. Trees are maps
 * from relative path to file bytes, so two exports compare with a single equality check.
 */
#include "disc_test_support.h"
#include "folder_writer.h"
#include "hang_guard.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

TScratchDir::TScratchDir() {
    // mkdtemp replaces the XXXXXX with a unique suffix and creates the folder.
    std::string pattern = (fs::temp_directory_path() / "fotolark-disc-test-XXXXXX").string();
    FPath = mkdtemp(pattern.data());
}

TScratchDir::~TScratchDir() {
    std::error_code ignored;
    // Gives the owner full rights first, so folders a test made read-only can still be emptied.
    // Errors are ignored.
    fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(FPath, ignored);
}

std::string TScratchDir::Write(const std::string& name, const std::string& bytes) const {
    // Missing parent folders are created. The full path is returned.
    const fs::path path = fs::path(FPath) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::map<std::string, std::string> ExportedTree(const std::string& folder) {
    std::map<std::string, std::string> tree = FileTree(folder);
    // Drops the export marker, so an exported folder can be compared with a tree that never had
    // one.
    tree.erase(kExportMarker);
    return tree;
}

std::map<std::string, std::string> ZipTree(const std::string& zip, const std::string& folder) {
    // unzip -t checks the archive's integrity before bsdtar extracts it.
    const TCommandResult test = RunCommand("unzip -t " + Quote(zip));
    EXPECT_EQ(test.Status, 0) << test.Output;
    fs::create_directories(folder);
    const TCommandResult extract = RunCommand("bsdtar -xf " + Quote(zip) + " -C " + Quote(folder));
    EXPECT_EQ(extract.Status, 0) << extract.Output;
    return FileTree(folder);
}

std::map<std::string, std::string> FileTree(const std::string& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) tree[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path().string());
    return tree;
}

std::string PatternBytes(size_t size, int seed) {
    // A linear congruential state whose top byte becomes each output byte. The same size and seed
    // always give the same bytes, and a different seed gives another sequence.
    std::string bytes(size, '\0');
    uint32_t state = 2654435761u * static_cast<uint32_t>(seed + 1);
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

TCommandResult RunCommand(const std::string& command) {
    TCommandResult result;
    // Standard error is merged into Output. If popen fails, the result is returned unchanged.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) result.Output.append(buffer, n);
    const int status = pclose(pipe.release());
    // A command that does not exit normally, for example one killed by a signal, gets status -1.
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Wraps the text in single quotes for the shell and writes each quote as '\''. For example, it's
// becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string WriteImage(TMCDBurner& burner, const std::string& isoPath) {
    std::promise<std::string> done;
    // The callback fulfils a promise on this stack. The callback is cleared only after WaitForJob,
    // so it can no longer run once the promise is gone.
    burner.OnWriteDone = [&](TMCDBurner*, const std::string& error) { done.set_value(error); };
    burner.PrepareImage(true);
    burner.WriteISOFile(isoPath);
    std::future<std::string> result = done.get_future();
    if (result.wait_for(kHangGuard) != std::future_status::ready) {
        ADD_FAILURE() << "the image job did not end";
        burner.AbortWrite();
    }
    burner.WaitForJob();
    burner.OnWriteDone = nullptr;
    return result.get();
}

// The returned vector is owned by the shared pointer inside the callback, so it stays valid only
// while the burner keeps that callback. Each line is the message kind, a colon and the text.
std::vector<std::string>& CaptureMessages(TMCDBurner& burner) {
    auto lines = std::make_shared<std::vector<std::string>>();
    burner.OnDebugMessage = [lines](TSCSIDevice*, const std::string& text, uint8_t kind) {
        lines->push_back(std::to_string(kind) + ":" + text);
    };
    return *lines;
}

std::string SessionView(const std::string& disc, uint32_t start, const std::string& viewPath) {
    std::string blocks = ReadBytes(disc);
    const size_t descriptors = 4 * 2048;  // primary, Joliet, terminator and a spare
    // ISO 9660 tools read volume descriptors from sector 16. For a session at start 1000, sectors
    // 1016 to 1019 are copied over 16 to 19, so the copy reads as that session.
    if (start > 0) blocks.replace(16 * 2048, descriptors, blocks.substr((start + 16) * size_t{2048}, descriptors));
    std::ofstream(viewPath, std::ios::binary) << blocks;
    return viewPath;
}

std::string SectorOf(const std::string& image, int64_t sector) {
    return image.substr(static_cast<size_t>(sector) * 2048, 2048);
}

uint32_t Little32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // Little-endian read: bytes 01 02 03 04 give 0x04030201. Big32 reads the same bytes as
    // 0x01020304.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

uint32_t Big32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

uint16_t Little16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}
