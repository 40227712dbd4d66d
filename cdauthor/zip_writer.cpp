/*
 * Checks and writes the zip of a disc's content listing for TZipWriter. Check tests the names for
 * unpacking elsewhere, that the target is not a folder, and the free space against an estimate of
 * the zip's size. Run has WriteZip build the zip under a temporary name in the target's folder,
 * fsyncs it, reads it back with VerifyZip when Verify is set, and only then renames it onto the
 * target; any failure unlinks the temporary file. libzip reads the inputs and writes the archive
 * inside zip_close, and it reports progress and asks about Abort through callbacks that receive
 * this job.
 */
#include "zip_writer.h"

#include "portable_names.h"
#include "safe_file.h"
#include "temporary_names.h"

#include <zip.h>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Bytes a zip adds to each entry besides its data: local header, central directory record
// (each with the name) and ZIP64 extra fields, with room to spare.
constexpr int64_t kEntryOverhead = 160;

// The extension with its dot, lowercased byte by byte: "IMG.JPG" gives ".jpg", and a name without
// an extension gives an empty string.
std::string LowerExtension(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::string ZipError(const std::string& what, zip_t* zip) {
    return what + " (" + zip_strerror(zip) + ")";
}

// Turns the code that a failed zip_open returned into libzip's text; the zip_error_t is finalized
// once that text is copied into the string.
std::string OpenError(const std::string& path, int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = "CAN'T OPEN ZIP FILE \"" + path + "\" (" + zip_error_strerror(&error) + ")";
    zip_error_fini(&error);
    return text;
}

// Reopens the written file read-only to fsync it, so that its data are on the device before the
// rename makes it the target. Returns false when it can't open or sync; Run then reports errno.
bool FlushFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

} // namespace

// The test ignores case: "a.JPEG" is stored, "a.png" is deflated.
bool StoredInZip(const std::string& path) {
    const std::string extension = LowerExtension(path);
    return extension == ".jpg" || extension == ".jpeg";
}

// Returns the first problem as text; an empty string lets the job go ahead.
std::string TZipWriter::Check(const TTreeListing& listing) const {
    if (std::string problem =
            PortableListingProblem(fs::path(FTarget).filename().string(), listing, false);
        !problem.empty())
        return problem;
    std::error_code error;
    // With an error_code, a missing target or a failed lookup counts as no folder, so a new file
    // name passes.
    if (fs::is_directory(FTarget, error))
        return FTarget + " is a folder; choose a file name for the zip file.";
    const std::string folder = fs::absolute(FTarget).parent_path().string();
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) != 0)
        return "Can't find the free space of " + folder + ".";
    // 22 bytes for the end record, kEntryOverhead per folder and file, then each file's data plus
    // its path twice (local header and central record). One folder and one 1,000,000-byte file
    // "a/b.jpg" need 22 + 320 + 1,000,000 + 14 = 1,000,356 bytes. Data are counted unpacked, so
    // deflating can only make the zip smaller.
    int64_t needed =
        22 + kEntryOverhead * static_cast<int64_t>(listing.Folders.size() + listing.Files.size());
    for (const TListedFile& file : listing.Files)
        needed += file.Size + 2 * static_cast<int64_t>(file.Path.size());
    // Blocks free to unprivileged users times the fragment size.
    const int64_t free =
        static_cast<int64_t>(space.f_bavail) * static_cast<int64_t>(space.f_frsize);
    if (needed <= free) return {};
    char text[128];
    std::snprintf(text, sizeof text, ": the zip file needs %.1f MB, %.1f MB are free.",
                  needed / 1048576.0, free / 1048576.0);
    return "Not enough free space in " + folder + text;
}

std::string TZipWriter::Run(const TTreeListing& listing) {
    const std::string folder = fs::absolute(FTarget).parent_path().string();
    // The temporary file sits beside the target so that the rename stays on one file system and
    // replaces the target in one step.
    const std::string temporary = folder + "/" + NewTemporaryName();
    std::string error = WriteZip(temporary, listing);
    if (error.empty() && !FlushFile(temporary))
        error = "CAN'T WRITE FILE \"" + temporary + "\" (" + std::strerror(errno) + ")";
    if (error.empty() && Verify) error = VerifyZip(temporary, listing);
    if (error.empty() && ::rename(temporary.c_str(), FTarget.c_str()) != 0)
        error = "CAN'T WRITE FILE \"" + FTarget + "\" (" + std::strerror(errno) + ")";
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        return error;
    }
    // Syncing the folder after the rename makes the new directory entry last as well.
    SyncFolder(folder);
    if (Verify) SetVerified();
    return {};
}

std::string TZipWriter::WriteZip(const std::string& path, const TTreeListing& listing) {
    int code = 0;
    // ZIP_EXCL fails when a file of the temporary name already exists instead of writing over it.
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!zip) return OpenError(path, code);
    for (const std::string& folder : listing.Folders)
        if (zip_dir_add(zip, folder.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
            std::string error =
                ZipError("CAN'T ADD FOLDER \"" + folder + "\" TO THE ZIP FILE", zip);
            // Discarding the archive makes libzip write nothing.
            zip_discard(zip);
            return error;
        }
    for (const TListedFile& file : listing.Files) {
        const TFEntry& entry = *file.Entry;
        // In-memory data are added without handing over the buffer (last argument 0), so it must
        // stay alive until zip_close reads it; other entries are read from SourcePath, file.Size
        // bytes from offset 0.
        zip_source_t* source =
            entry.Data ? zip_source_buffer(zip, entry.Data->data(), entry.Data->size(), 0)
                       : zip_source_file(zip, entry.SourcePath.c_str(), 0, file.Size);
        const zip_int64_t index =
            source ? zip_file_add(zip, file.Path.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The source is freed here because the archive takes it over only when zip_file_add
            // succeeds.
            if (source) zip_source_free(source);
            std::string error =
                ZipError("CAN'T ADD FILE \"" + entry.SourcePath + "\" TO THE ZIP FILE", zip);
            zip_discard(zip);
            return error;
        }
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                 StoredInZip(file.Path) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // libzip reads the files while it writes the zip, in zip_close: progress and Abort come
    // from there.
    zip_register_progress_callback_with_state(
        zip, 0.001,
        [](zip_t*, double done, void* job) {
            auto* self = static_cast<TZipWriter*>(job);
            // done is the fraction of the whole job, from 0 to 1, made into bytes of TotalBytes;
            // only the increase since the last call is added. With 200 MB in all, done 0.25 and 48
            // MB counted, 2 MB are added.
            const auto bytes = static_cast<int64_t>(done * static_cast<double>(self->TotalBytes()));
            self->AddWritten(bytes - self->BytesWritten());
        },
        nullptr, this);
    zip_register_cancel_callback_with_state(
        zip,
        [](zip_t*, void* job) { return static_cast<TZipWriter*>(job)->AbortRequested() ? 1 : 0; },
        nullptr, this);
    if (zip_close(zip) != 0) {
        // A cancelled close also fails; the abort text is chosen over libzip's message.
        std::string error = AbortRequested()
                                ? std::string(kAbortedText)
                                : ZipError("CAN'T WRITE ZIP FILE \"" + FTarget + "\"", zip);
        zip_discard(zip);
        return error;
    }
    return {};
}

// Reading every entry back to its end makes libzip check its CRC, which it computed from the
// inputs as it wrote them; names and sizes are compared with the listing.
std::string TZipWriter::VerifyZip(const std::string& path, const TTreeListing& listing) {
    StartVerifying();
    int code = 0;
    // ZIP_CHECKCONS has libzip check the archive's structure as it opens it.
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) return OpenError(path, code);
    std::string error;
    const auto differs = [&](const std::string& name) {
        return "ZIP ENTRY \"" + name + "\" DIFFERS FROM WHAT WAS WRITTEN";
    };
    // Folders are entries too, so the count must equal folders plus files.
    if (zip_get_num_entries(zip, 0) !=
        static_cast<zip_int64_t>(listing.Folders.size() + listing.Files.size()))
        error = "THE ZIP FILE DOES NOT HOLD EVERY FILE";
    std::unique_ptr<char[]> buffer(new char[1 << 20]);
    for (const TListedFile& file : listing.Files) {
        if (!error.empty()) break;
        if (AbortRequested()) {
            error = kAbortedText;
            break;
        }
        zip_stat_t stat;
        zip_file_t* entry = zip_stat(zip, file.Path.c_str(), 0, &stat) == 0
                                ? zip_fopen(zip, file.Path.c_str(), 0)
                                : nullptr;
        if (!entry) {
            error = differs(file.Path);
            break;
        }
        int64_t total = 0;
        // zip_fread returns 0 at the end of the entry and a negative value on a read or CRC error;
        // total = -1 then makes the size comparison fail.
        for (zip_int64_t got; (got = zip_fread(entry, buffer.get(), 1 << 20)) != 0;) {
            if (got < 0 || AbortRequested()) {
                total = -1;
                break;
            }
            total += got;
            AddVerified(got);
        }
        zip_fclose(entry);
        // Both the bytes read and the size in the central directory must equal the listed size;
        // the next turn of the loop stops at the error.
        if (total != file.Size || static_cast<int64_t>(stat.size) != file.Size)
            error = AbortRequested() ? kAbortedText : differs(file.Path);
    }
    zip_discard(zip);
    return error;
}
