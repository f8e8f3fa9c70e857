#pragma once
// Whether the zip archives of a new version may be extracted at all, decided
// from what they declare before anything is unpacked: each archive is
// limited on its own while it unpacks, but many of them together could
// still fill the disk (six 500 MiB archives in a 7 MB package). Internal to
// the network module.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct ArchiveRoom {
    enum class Verdict { Fits, TooLarge, NoSpace };
    Verdict verdict = Verdict::Fits;
    /// One line for the log when it does not fit.
    std::string reason;
};

/// Sums what the archives `zipPaths` declare: more than `maxTotalBytes` is
/// TooLarge, more than the free space of the disk holding `folder` less
/// `keepFreeBytes` is NoSpace. Archives that cannot be read count nothing.
ArchiveRoom checkArchiveRoom(const std::vector<std::string>& zipPaths, const std::string& folder,
                             std::uint64_t maxTotalBytes, std::uint64_t keepFreeBytes);

} // namespace engine
