// The resource package manifest and its version strings.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/network/AssetManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    std::string error;
    // Only text that parses gets this far; its version is then compared with itself.
    if (auto manifest = engine::AssetManifest::parse(text, error)) {
        (void)engine::AssetManifest::compareVersions(manifest->getVersion(), manifest->getVersion());
    }
    // Cuts the input into two version strings, neither of which need be valid: five bytes give two
    // and three.
    const auto half = text.substr(0, text.size() / 2);
    (void)engine::AssetManifest::compareVersions(half, text.substr(half.size()));
    (void)engine::AssetManifest::isValidVersion(text);
    (void)engine::AssetManifest::isSafeRelativePath(text);
    // The results are discarded, so a finding shows up as a crash or a sanitizer report.
    return 0;
}
