/*
 * Unpacks a zip archive in two passes. The first checks the name, file type and declared size of
 * the entries and adds up the sizes, so an archive refused there has put nothing on disk. The
 * second writes the entries in archive order and counts the bytes that really come out, because
 * declared sizes may be false. A failure in the second pass leaves the files written so far in the
 * folder; removing them is up to the caller.
 */
#include "engine/platform/network/ZipExtractor.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/platform/network/AssetManifest.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// Discarding closes the archive without writing any changes back, which suits one opened
// read-only.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct Entry {
    zip_uint64_t index;
    std::string name;
    bool directory;
    std::uint64_t declaredSize;
};

// An exhausted quota and the file size limit count as a full disk too, so callers get DiskFull for
// them and WriteFailed for other errors.
bool isDiskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// The reason an entry is refused, or empty when it is a plain file or folder.
std::string refusal(zip_t* archive, zip_uint64_t index, const std::string& name,
                    const ZipExtractor::ReservedPath& isReserved) {
    // A trailing slash marks a folder entry. It is stripped before the checks, so "maps/" is
    // tested as "maps" with the directory flag set.
    const bool directory = !name.empty() && name.back() == '/';
    const std::string path = directory ? name.substr(0, name.size() - 1) : name;
    if (!path.empty() && path.front() == '/') return "is an absolute path";
    if (!AssetManifest::isSafeRelativePath(path)) return "leaves its folder or has an unsafe name";
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // Archives made on Unix keep the file mode in the upper 16 bits of the attributes. For
    // example, 0xA1FF0000 gives mode 0xA1FF, whose type bits 0xA000 mean a symbolic link. Entries
    // from other systems carry no such mode and skip this test.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
        // Only the type bits matter; none at all is a plain file.
        const mode_t type = static_cast<mode_t>(attributes >> 16) & S_IFMT;
        if (type == S_IFLNK) return "is a symbolic link";
        if (type != 0 && type != S_IFREG && type != S_IFDIR) return "is a special file";
    }
    // An unset callback means that no path is reserved.
    if (isReserved && isReserved(path, directory)) return "takes the place of another file of the package";
    return {};
}

// Streams one entry to disk in pieces of up to 64 KiB. Refused blames the archive, while DiskFull
// and WriteFailed blame the target. The budget is shared by all entries of the archive and shrinks
// with each piece, before that piece is written. The error text leaves out the archive path, which
// extract() puts in front.
ExtractResult writeEntry(zip_t* archive, const Entry& entry, const fs::path& target, std::uint64_t& budget,
                         std::string& error) {
    std::unique_ptr<zip_file_t, EntryCloser> source(zip_fopen_index(archive, entry.index, 0));
    if (!source) {
        error = "cannot read entry \"" + entry.name + "\": " + zip_strerror(archive);
        return ExtractResult::Refused;
    }
    // A failure here needs no handling of its own: the fopen below then fails as well and reports
    // it.
    std::error_code ignored;
    fs::create_directories(target.parent_path(), ignored);
    std::unique_ptr<std::FILE, FileCloser> output(std::fopen(target.c_str(), "wb"));
    if (!output) {
        error = "cannot write " + target.string() + ": " + std::strerror(errno);
        return isDiskFull(errno) ? ExtractResult::DiskFull : ExtractResult::WriteFailed;
    }
    char buffer[64 * 1024];
    std::uint64_t written = 0;
    for (;;) {
        // One byte past the declared size is enough to know the entry lies.
        const std::uint64_t wanted = std::min<std::uint64_t>(sizeof buffer, entry.declaredSize - written + 1);
        // For an entry declaring 100 bytes the first read asks for 101. Once 100 are written the
        // next asks for 1: getting 0 ends the entry normally, getting 1 makes 101 and refuses it.
        const zip_int64_t read = zip_fread(source.get(), buffer, wanted);
        if (read < 0) {
            error = "entry \"" + entry.name + "\" is damaged: " + zip_file_strerror(source.get());
            return ExtractResult::Refused;
        }
        if (read == 0) break;
        if (written + static_cast<std::uint64_t>(read) > entry.declaredSize) {
            error = "entry \"" + entry.name + "\" unpacks to more than the " + std::to_string(entry.declaredSize) +
                    " bytes it declares";
            return ExtractResult::Refused;
        }
        if (static_cast<std::uint64_t>(read) > budget) {
            error = "entry \"" + entry.name + "\" unpacks to more than the archive may hold";
            return ExtractResult::Refused;
        }
        budget -= static_cast<std::uint64_t>(read);
        written += static_cast<std::uint64_t>(read);
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(read), output.get()) != static_cast<std::size_t>(read)) {
            error = "cannot write " + target.string() + ": " + std::strerror(errno);
            return isDiskFull(errno) ? ExtractResult::DiskFull : ExtractResult::WriteFailed;
        }
    }
    // Buffered data may meet a full disk only now. The closer drops the result of fclose, so
    // flushing here is what lets such an error reach the caller.
    if (std::fflush(output.get()) != 0) {
        error = "cannot write " + target.string() + ": " + std::strerror(errno);
        return isDiskFull(errno) ? ExtractResult::DiskFull : ExtractResult::WriteFailed;
    }
    return ExtractResult::Extracted;
}

} // namespace

ExtractResult ZipExtractor::extract(const std::string& zipPath, const std::string& folder, std::uint64_t maxBytes,
                                    const ReservedPath& isReserved, std::string& error) {
    int openError = 0;
    // ZIP_CHECKCONS adds consistency checks on the archive's structure, so an inconsistent archive
    // already fails to open.
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!archive) {
        zip_error_t details;
        zip_error_init_with_code(&details, openError);
        error = zipPath + " is not a readable zip archive: " + zip_error_strerror(&details);
        zip_error_fini(&details);
        return ExtractResult::Refused;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<Entry> entries;
    std::uint64_t declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        // The raw flag returns the name's stored bytes without character set conversion. The same
        // string is checked here and later joined to the folder, so what was checked is what gets
        // written.
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        const std::string name = rawName ? rawName : "";
        if (const std::string reason = refusal(archive.get(), index, name, isReserved); !reason.empty()) {
            error = zipPath + ": entry \"" + name + "\" " + reason;
            return ExtractResult::Refused;
        }
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
            error = zipPath + ": entry \"" + name + "\" declares no size";
            return ExtractResult::Refused;
        }
        entries.push_back({index, name, name.back() == '/', stat.size});
        declared += stat.size;
        // Stops at the first entry that passes the limit, so the total reported is the sum up to
        // there. With a limit of 1000 and sizes 600, 500 and 300, the error says 1100.
        if (declared > maxBytes) break;
    }
    if (declared > maxBytes) {
        error = zipPath + " unpacks to " + std::to_string(declared) + " bytes, more than " + std::to_string(maxBytes);
        return ExtractResult::Refused;
    }
    // The second pass starts again from the full limit, this time charging unpacked bytes instead
    // of declared ones.
    std::uint64_t budget = maxBytes;
    const fs::path root(folder);
    for (const Entry& entry : entries) {
        const fs::path target = root / entry.name;
        if (entry.directory) {
            std::error_code ignored;
            fs::create_directories(target, ignored);
            continue;
        }
        if (const ExtractResult result = writeEntry(archive.get(), entry, target, budget, error);
            result != ExtractResult::Extracted) {
            error = zipPath + ": " + error;
            return result;
        }
    }
    return ExtractResult::Extracted;
}

} // namespace engine
