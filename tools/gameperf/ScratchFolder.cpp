/*
 * Makes a uniquely named folder on construction and deletes it with its contents on destruction.
 */
#include "tools/gameperf/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>

namespace gameperf {

ScratchFolder::ScratchFolder() {
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) return;
    std::string pattern = (temporary / "pomeline-gameperf-XXXXXX").string();
    // mkdtemp fills in the X's in place; on failure path_ stays empty.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

} // namespace gameperf
