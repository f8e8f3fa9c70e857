#pragma once
// Extraction of a downloaded zip archive into a folder. Every entry is
// checked before anything is written: an absolute name, a name with a ".."
// segment or a backslash, a symbolic link or any other special file, or a
// name the caller has reserved refuses the whole archive, so an archive can
// never write outside its folder or over another file of the package. Entries
// without file-type bits (as many zip tools write them) are plain files, or
// folders when their name ends with '/'. An archive that declares more than a
// given number of bytes is refused, and no entry is ever written past the
// size it declares.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class ExtractResult { Extracted, Refused, WriteFailed, DiskFull };

class ZipExtractor {
public:
    /// True when an entry (its path inside `folder`, without a trailing '/')
    /// would take the place of something else.
    using ReservedPath = std::function<bool(std::string_view entryPath, bool isFolder)>;

    /// Extracts `zipPath` into `folder` (created when missing), at most
    /// `maxBytes` in all. On anything but Extracted, `error` names the
    /// archive, the entry and the reason; what was written stays for the
    /// caller to remove.
    static ExtractResult extract(const std::string& zipPath, const std::string& folder, std::uint64_t maxBytes,
                                 const ReservedPath& isReserved, std::string& error);
};

} // namespace engine
