// Downloaded zip archives: the input is extracted into a fresh folder with a
// small size limit; whatever it holds, nothing may land outside that folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/platform/network/ZipExtractor.h"
#include "tools/fuzz/FuzzSandbox.h"

namespace {

void checkConfined(const std::filesystem::path& sandbox, const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(sandbox)) {
        const auto name = entry.path().filename().string();
        if (name != "resources" && name != "writable" && name != "zip" && name != "archive.zip") __builtin_trap();
    }
    if (!std::filesystem::exists(folder)) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_symlink()) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::filesystem::path sandbox = fuzz::FuzzSandbox::get().getFolder();
    const auto archive = sandbox / "archive.zip";
    const auto folder = sandbox / "zip";
    std::filesystem::remove_all(folder);
    std::ofstream(archive, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    std::string error;
    // One reserved name stands for the other assets of a package.
    const auto isReserved = [](std::string_view entryPath, bool) { return entryPath == "reserved.png"; };
    (void)engine::ZipExtractor::extract(archive.string(), folder.string(), 1 << 20, isReserved, error);
    checkConfined(sandbox, folder);
    return 0;
}
