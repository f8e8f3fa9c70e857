#pragma once
// Extraction of a downloaded zip archive into a folder. Every entry is
// checked before anything is written: an absolute name, a name with a ".."
// segment or a backslash, a symbolic link or any other special file refuses
// the whole archive, so an archive can never write outside its folder. An
// archive that unpacks to more than a given number of bytes is refused too
// (checked against the sizes it declares and against what it really yields).

#include <cstdint>
#include <string>

namespace engine {

enum class ExtractResult { Extracted, Refused, WriteFailed, DiskFull };

class ZipExtractor {
public:
    /// Extracts `zipPath` into `folder` (created when missing), at most
    /// `maxBytes` in all. On anything but Extracted, `error` names the
    /// archive, the entry and the reason.
    static ExtractResult extract(const std::string& zipPath, const std::string& folder, std::uint64_t maxBytes,
                                 std::string& error);
};

} // namespace engine
