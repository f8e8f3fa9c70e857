/*
 * Adds up the unpacked sizes that a set of zip archives declare and holds the sum first against a
 * cap, then against the disk's free space less a reserve. Each archive is opened read-only and
 * closed before the next one. A sum that breaks both limits is reported as TooLarge, because the
 * cap is tested before the disk is asked.
 */
#include "engine/platform/network/ArchiveRoom.h"

#include <zip.h>

#include <filesystem>
#include <memory>

namespace engine {
namespace {

// zip_discard closes the handle without writing anything back; unique_ptr skips the call when
// zip_open returned null.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

/// Adds what the archive's directory says its entries unpack to. An archive that cannot be
/// read adds nothing here: its extraction refuses it, with the reason.
void addDeclaredBytes(const std::string& zipPath, std::uint64_t& total) {
    int openError = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open(zipPath.c_str(), ZIP_RDONLY, &openError));
    if (!archive) return;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            continue;
        // Saturates instead of wrapping: a lying directory must not come out small.
        total = stat.size > UINT64_MAX - total ? UINT64_MAX : total + stat.size;
    }
}

} // namespace

ArchiveRoom checkArchiveRoom(const std::vector<std::string>& zipPaths, const std::string& folder,
                             std::uint64_t maxTotalBytes, std::uint64_t keepFreeBytes) {
    std::uint64_t total = 0;
    for (const std::string& zip : zipPaths)
        addDeclaredBytes(zip, total);
    if (total > maxTotalBytes)
        return {ArchiveRoom::Verdict::TooLarge, std::to_string(zipPaths.size()) + " archives unpack to " +
                                                    std::to_string(total) + " bytes together, more than " +
                                                    std::to_string(maxTotalBytes)};
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    if (error)
        return {ArchiveRoom::Verdict::NoSpace, "cannot tell the free space of " + folder + ": " + error.message()};
    // The first test protects the unsigned subtraction: with 10 bytes available and 64 to keep, 10
    // - 64 would wrap to a huge number and pass. With 100 available and 64 to keep, a total of 36
    // fits and 37 does not.
    if (space.available < keepFreeBytes || space.available - keepFreeBytes < total)
        return {ArchiveRoom::Verdict::NoSpace, "the archives unpack to " + std::to_string(total) + " bytes and " +
                                                   std::to_string(keepFreeBytes) + " must stay free, but " + folder +
                                                   " has " + std::to_string(space.available) + " bytes free"};
    return {};
}

} // namespace engine
