#pragma once
// The resource package manifest read by AssetDownloader. The format is
// described in AssetManifest.md beside this header.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// One file of the package.
struct ManifestAsset {
    /// 32 lower-case hexadecimal digits.
    std::string md5;
    /// Bytes of the file as served.
    std::uint64_t size = 0;
    /// A zip archive, extracted into its own folder after download.
    bool compressed = false;

    bool operator==(const ManifestAsset&) const = default;
};

class AssetManifest {
public:
    /// Reads manifest (or version file) text; never throws. Empty, with
    /// `error` set, when the text is not a manifest: not JSON (numbers out of
    /// range included), not an object, a missing version or one that is not
    /// dotted numbers in range, a member of the wrong type, an asset path that
    /// is absolute or climbs with "..", or an asset that is also another
    /// asset's folder.
    static std::optional<AssetManifest> parse(std::string_view text, std::string& error);

    /// Compares dotted version numbers part by part as integers ("1.10" > "1.9";
    /// missing parts are 0). Negative, zero or positive like strcmp.
    static int compareVersions(std::string_view left, std::string_view right);
    /// True for one or more dot-separated decimal numbers, each at most 2147483647.
    static bool isValidVersion(std::string_view version);
    /// True for a relative path without empty, "." or ".." segments.
    static bool isSafeRelativePath(std::string_view path);

    const std::string& getVersion() const { return version_; }
    const std::string& getPackageUrl() const { return packageUrl_; }
    const std::string& getRemoteManifestUrl() const { return remoteManifestUrl_; }
    const std::string& getRemoteVersionUrl() const { return remoteVersionUrl_; }
    /// By path relative to the storage folder; the path is the asset's id.
    const std::map<std::string, ManifestAsset>& getAssets() const { return assets_; }

    /// Points every remote URL at `packageUrl` (ends with '/'): assets below
    /// it, the manifest and version files by their own file names.
    void redirectTo(const std::string& packageUrl);

private:
    std::string version_;
    std::string packageUrl_;
    std::string remoteManifestUrl_;
    std::string remoteVersionUrl_;
    std::map<std::string, ManifestAsset> assets_;
};

} // namespace engine
