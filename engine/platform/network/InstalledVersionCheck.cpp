/*
 * Finds out whether the downloaded version in use has lost files and, if so, prepares what is
 * needed to fetch them again. The stored manifest is compared with the folder by file type and
 * size, leaving out files that the bundled manifest lists identically. A result appears only when
 * something is missing and the manifest's own text can still be read.
 */
#include "engine/platform/network/InstalledVersionCheck.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr std::size_t namesInLogLine = 5;

// Only the type and size are compared, without reading contents, so the check costs one stat per
// file.
bool isStoredWithSize(const std::string& path, std::uint64_t size) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           static_cast<std::uint64_t>(status.st_size) == size;
}

// An identical bundled entry means the file need not be in the downloaded folder, so its absence
// there is no loss.
bool isBundledUnchanged(const std::optional<AssetManifest>& bundled, const std::string& path,
                        const ManifestAsset& asset) {
    if (!bundled) return false;
    const auto found = bundled->getAssets().find(path);
    return found != bundled->getAssets().end() && found->second == asset;
}

std::string readText(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return std::move(text).str();
}

std::string describe(const std::vector<std::string>& paths) {
    std::string names;
    // Keeps the log line short: seven paths give five names followed by "and 2 more".
    for (std::size_t i = 0; i < paths.size() && i < namesInLogLine; ++i)
        names += (i == 0 ? "" : ", ") + paths[i];
    if (paths.size() > namesInLogLine) names += " and " + std::to_string(paths.size() - namesInLogLine) + " more";
    return names;
}

std::vector<std::string> findMissingFiles(const std::string& folder, const AssetManifest& manifest,
                                          const std::optional<AssetManifest>& bundled) {
    std::vector<std::string> missing;
    for (const auto& [path, asset] : manifest.getAssets()) {
        if (isBundledUnchanged(bundled, path, asset)) continue;
        // The two parts are joined as they stand, so the separator must already be in one of them.
        if (!isStoredWithSize(folder + path, asset.size)) missing.push_back(path);
    }
    return missing;
}

} // namespace

std::optional<VersionRepair> findVersionRepair(const PackageUpdateInput& input, const std::string& currentFolder) {
    // The stored version is the one in use exactly when the local manifest is of its version
    // (a bundled manifest of the same version gives way to the stored one).
    if (currentFolder.empty() || !input.storedManifest ||
        AssetManifest::compareVersions(input.storedManifest->getVersion(), input.localManifest.getVersion()) != 0)
        return std::nullopt;
    std::vector<std::string> missing = findMissingFiles(currentFolder, *input.storedManifest, input.bundledManifest);
    if (missing.empty()) return std::nullopt;
    std::string text = readText(currentFolder + input.localManifestPath);
    // An unreadable manifest also yields empty text, and then no repair is offered.
    if (text.empty()) return std::nullopt;
    logWarning("package update: version " + input.storedManifest->getVersion() + " in " + currentFolder + " lacks " +
               std::to_string(missing.size()) + " of its files (" + describe(missing) + "); fetching them again");
    VersionRepair repair{.manifest = *input.storedManifest, .manifestText = std::move(text)};
    // Only the parsed manifest is redirected; manifestText keeps the text as stored on disk.
    if (!input.packageUrlOverride.empty()) repair.manifest.redirectTo(input.packageUrlOverride);
    return repair;
}

} // namespace engine
