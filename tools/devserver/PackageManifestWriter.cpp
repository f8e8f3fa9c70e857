/*
 * Walks a package folder, hashes its regular files and writes two JSON files back into the same
 * folder: one with the header fields and the asset table, one with the header alone. The walk
 * finishes before anything is written, so a file that cannot be read leaves the earlier manifests
 * in place.
 */
#include "tools/devserver/PackageManifestWriter.h"

#include <picojson.h>

#include <filesystem>

#include "engine/platform/FileUtils.h"
#include "engine/platform/network/Md5.h"

namespace fs = std::filesystem;

namespace devserver {
namespace {

// The file names are appended with no separator, so packageUrl must bring its own trailing slash.
picojson::object header(const PackageDescription& package) {
    picojson::object object;
    object["version"] = picojson::value(package.version);
    object["packageUrl"] = picojson::value(package.packageUrl);
    object["remoteManifestUrl"] = picojson::value(package.packageUrl + PackageManifestWriter::ManifestFileName);
    object["remoteVersionUrl"] = picojson::value(package.packageUrl + PackageManifestWriter::VersionFileName);
    return object;
}

} // namespace

bool PackageManifestWriter::write(const PackageDescription& package, std::string& error) {
    const fs::path root(package.folder);
    picojson::object assets;
    std::error_code walkError;
    // A failed listing ends the loop through walkError, which the check after the loop tells apart
    // from a normal end.
    for (auto it = fs::recursive_directory_iterator(root, walkError); !walkError && it != fs::end(it);
         it.increment(walkError)) {
        if (!it->is_regular_file()) continue;
        const std::string relative = fs::relative(it->path(), root).generic_string();
        // The manifests are outputs of this walk, so listing them would record hashes of content
        // about to be replaced. Only the top level matches: "sub/package.manifest" is still
        // listed.
        if (relative == ManifestFileName || relative == VersionFileName) continue;
        const std::string md5 = engine::Md5::ofFile(it->path().string());
        if (md5.empty()) {
            error = "cannot read " + it->path().string();
            return false;
        }
        picojson::object asset;
        asset["md5"] = picojson::value(md5);
        asset["size"] = picojson::value(static_cast<std::int64_t>(it->file_size()));
        if (it->path().extension() == ".zip") asset["compressed"] = picojson::value(true);
        assets[relative] = picojson::value(asset);
    }
    if (walkError) {
        error = "cannot list " + package.folder + ": " + walkError.message();
        return false;
    }
    picojson::object manifest = header(package);
    manifest["assets"] = picojson::value(assets);
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    // Joining with an empty path leaves the folder ending in one separator: "pkg" and "pkg/" both
    // give "pkg/".
    const std::string folder = (root / "").string();
    if (!files.writeFileAtomically(folder + ManifestFileName, picojson::value(manifest).serialize(true)) ||
        !files.writeFileAtomically(folder + VersionFileName, picojson::value(header(package)).serialize(true))) {
        error = "cannot write the manifests in " + package.folder;
        return false;
    }
    return true;
}

} // namespace devserver
