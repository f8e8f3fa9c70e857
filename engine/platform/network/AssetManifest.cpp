/*
 * Turns manifest text into an AssetManifest or a one-line error, and checks and orders dotted
 * version numbers. parse() takes a manifest whole or returns nothing: it reads the JSON, checks
 * the version and the types of the URLs, then every asset's path and fields, and last looks for
 * assets that clash as file and folder. Version parts stay digit strings throughout, so
 * isValidVersion() and compareVersions() share one comparison that has no conversion to overflow.
 * No state is kept between calls.
 */
#include "engine/platform/network/AssetManifest.h"

#include <picojson.h>

#include <algorithm>
#include <cctype>

#include "engine/json/JsonText.h"

namespace engine {
namespace {

// Kept as text because compareNumbers() works on digit strings; "2147483647" itself passes and
// "2147483648" does not.
constexpr std::string_view largestVersionPart = "2147483647";

// Cuts the first part off `version` and returns it: "1.10.3" gives "1" and leaves "10.3". Without
// a dot the whole text is returned and `version` becomes empty; an empty `version` yields an empty
// part.
std::string_view nextPart(std::string_view& version) {
    const std::size_t dot = version.find('.');
    const std::string_view part = version.substr(0, dot);
    version = dot == std::string_view::npos ? std::string_view{} : version.substr(dot + 1);
    return part;
}

// Compares two decimal digit strings by value without overflowing.
int compareNumbers(std::string_view left, std::string_view right) {
    // Leading zeros must go first, because length stands for magnitude below: "007" becomes "7".
    // One digit is kept, so "000" ends as "0".
    while (left.size() > 1 && left.front() == '0')
        left.remove_prefix(1);
    while (right.size() > 1 && right.front() == '0')
        right.remove_prefix(1);
    // An empty part counts as 0, which lets a version that has run out of parts equal one that
    // goes on with zeros.
    if (left.empty()) left = "0";
    if (right.empty()) right = "0";
    // Without leading zeros the longer number is the larger, so "10" beats "9" although it sorts
    // before it as text.
    if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
    return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
}

// Upper-case digits are refused, so a checksum has a single spelling and can be compared as a
// string.
bool isMd5(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string fileNameOf(const std::string& url) {
    const std::size_t slash = url.find_last_of('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

// Reads an optional string member; false when present with another type.
bool readString(const picojson::object& object, const char* name, std::string& target) {
    const auto found = object.find(name);
    // A missing member leaves `target` unchanged and counts as success; a caller that requires the
    // member has to check the value itself.
    if (found == object.end()) return true;
    if (!found->second.is<std::string>()) return false;
    target = found->second.get<std::string>();
    return true;
}

// On failure `error` holds only the end of a sentence, such as "is not an object"; parse() puts
// the asset's path in front of it.
bool parseAsset(const picojson::value& value, ManifestAsset& asset, std::string& error) {
    if (!value.is<picojson::object>()) {
        error = "is not an object";
        return false;
    }
    const picojson::object& object = value.get<picojson::object>();
    const auto md5 = object.find("md5");
    if (md5 == object.end() || !md5->second.is<std::string>() || !isMd5(md5->second.get<std::string>())) {
        error = "needs \"md5\" as 32 lower-case hexadecimal digits";
        return false;
    }
    asset.md5 = md5->second.get<std::string>();
    const auto size = object.find("size");
    // A fraction such as 12.5 is not held as an int64 and is refused. The sign has to be tested
    // before the cast below, which would turn -1 into a huge unsigned size.
    if (size == object.end() || !size->second.is<std::int64_t>() || size->second.get<std::int64_t>() < 0) {
        error = "needs \"size\" as a whole number of bytes";
        return false;
    }
    asset.size = static_cast<std::uint64_t>(size->second.get<std::int64_t>());
    const auto compressed = object.find("compressed");
    if (compressed != object.end()) {
        if (!compressed->second.is<bool>()) {
            error = "has a \"compressed\" that is not a boolean";
            return false;
        }
        asset.compressed = compressed->second.get<bool>();
    }
    return true;
}

// An asset that another asset needs as its folder ("a" and "a/b"); empty when none.
std::string firstPathUsedAsFolder(const std::map<std::string, ManifestAsset>& assets) {
    // Sorted, a path's descendants follow it, though not always at once ("a", "a.txt", "a/b").
    for (auto it = assets.begin(); it != assets.end(); ++it) {
        // The slash makes the search pass over siblings: for "a" it looks for "a/", skips "a.txt"
        // because '.' sorts before '/', and lands on "a/b" if there is one. A neighbour such as
        // "a0" fails the prefix test.
        const std::string folder = it->first + "/";
        const auto inside = assets.lower_bound(folder);
        if (inside != assets.end() && inside->first.compare(0, folder.size(), folder) == 0) return it->first;
    }
    return {};
}

} // namespace

bool AssetManifest::isValidVersion(std::string_view version) {
    for (;;) {
        const std::size_t dot = version.find('.');
        const std::string_view part = version.substr(0, dot);
        // The empty test refuses "", "1..2" and also "1.", where removing the dot leaves an empty
        // part for the next round.
        if (part.empty() || !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        // A part beyond any real release would be a version no later package could pass.
        if (compareNumbers(part, largestVersionPart) > 0) return false;
        if (dot == std::string_view::npos) return true;
        version.remove_prefix(dot + 1);
    }
}

// Goes on until both sides are used up: "1.2" against "1.2.0" compares "" with "0" in the third
// round and gives 0. The first unequal part decides. Both texts are expected to have passed
// isValidVersion(), as nothing is checked here.
int AssetManifest::compareVersions(std::string_view left, std::string_view right) {
    while (!left.empty() || !right.empty()) {
        const int order = compareNumbers(nextPart(left), nextPart(right));
        if (order != 0) return order;
    }
    return 0;
}

bool AssetManifest::isSafeRelativePath(std::string_view path) {
    // A backslash is a folder separator on some platforms, and a NUL would cut the path short once
    // it is used as a C string.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The test is <= so that the empty segment after a trailing slash is seen: for "a/" start
    // becomes 2, equal to the size, and the path is refused. For "a/b" start ends at 4 and the
    // loop stops.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<AssetManifest> AssetManifest::parse(std::string_view text, std::string& error) {
    picojson::value root;
    // A manifest is taken whole or not at all: a number beyond a double
    // fails it, and nesting is limited so no reply can exhaust the stack.
    if (!parseJsonText(text, root, error, OutOfRangeNumber::Fail)) return std::nullopt;
    if (!root.is<picojson::object>()) {
        error = "the manifest is not a JSON object";
        return std::nullopt;
    }
    const picojson::object& object = root.get<picojson::object>();
    AssetManifest manifest;
    // A missing version passes readString() as an empty string and is refused by isValidVersion().
    if (!readString(object, "version", manifest.version_) || !isValidVersion(manifest.version_)) {
        error = "\"version\" must be dotted numbers such as \"1.2.0\"";
        return std::nullopt;
    }
    if (!readString(object, "packageUrl", manifest.packageUrl_) ||
        !readString(object, "remoteManifestUrl", manifest.remoteManifestUrl_) ||
        !readString(object, "remoteVersionUrl", manifest.remoteVersionUrl_)) {
        error = "the URLs must be strings";
        return std::nullopt;
    }
    const auto assets = object.find("assets");
    // Assets are optional, so a version file parses as a manifest with none.
    if (assets == object.end()) return manifest;
    if (!assets->second.is<picojson::object>()) {
        error = "\"assets\" must be an object";
        return std::nullopt;
    }
    for (const auto& [path, value] : assets->second.get<picojson::object>()) {
        if (!isSafeRelativePath(path)) {
            error = "asset path \"" + path + "\" is not a safe relative path";
            return std::nullopt;
        }
        ManifestAsset asset;
        if (!parseAsset(value, asset, error)) {
            error = "asset \"" + path + "\" " + error;
            return std::nullopt;
        }
        manifest.assets_.emplace(path, asset);
    }
    if (const std::string clash = firstPathUsedAsFolder(manifest.assets_); !clash.empty()) {
        error = "asset \"" + clash + "\" is also the folder of another asset";
        return std::nullopt;
    }
    return manifest;
}

// `packageUrl` is joined without adding a slash, so it must end with one. A manifest URL ending in
// "/v3/project.manifest" becomes `packageUrl` followed by "project.manifest"; a URL that was empty
// stays empty.
void AssetManifest::redirectTo(const std::string& packageUrl) {
    packageUrl_ = packageUrl;
    if (!remoteManifestUrl_.empty()) remoteManifestUrl_ = packageUrl + fileNameOf(remoteManifestUrl_);
    if (!remoteVersionUrl_.empty()) remoteVersionUrl_ = packageUrl + fileNameOf(remoteVersionUrl_);
}

} // namespace engine
