#pragma once
// Writes the two manifest files of a resource package folder from the files
// it holds, in the format of engine/platform/network/AssetManifest.md:
// "package.manifest" (every file with its md5 and size; ".zip" files marked
// compressed) and "version.manifest" (the version alone). Used by
// `pomeline-devserver --write-manifests`, the tests and the benchmarks.

#include <string>

namespace devserver {

struct PackageDescription {
    std::string folder;
    /// Dotted numbers ("1.0.1").
    std::string version;
    /// The URL the folder is served at, ending with '/' ("http://127.0.0.1:8765/package/").
    std::string packageUrl;
};

class PackageManifestWriter {
public:
    static constexpr const char* ManifestFileName = "package.manifest";
    static constexpr const char* VersionFileName = "version.manifest";

    /// False, with `error` set, when the folder cannot be read or written.
    static bool write(const PackageDescription& package, std::string& error);
};

} // namespace devserver
