/*
 * Keeps package versions as folders under storagePath_ and switches between them by replacing one
 * small text file. install() renames an assembled folder in, has its tree flushed and then renames
 * a prepared text over the pointer. The pointer is read afresh on each call, so the object holds
 * no state but its path.
 */
#include "engine/platform/network/PackageStorage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/platform/network/AssetManifest.h"
#include "engine/platform/network/DiskSync.h"
#include "engine/platform/network/Md5.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

constexpr const char* pointerFileName = "current";

bool writeUnsynced(const std::string& path, const std::string& text) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << text;
    stream.close();
    return !stream.fail();
}

// The name becomes part of a path, so a pointer holding a slash or its own file name counts as
// naming no version.
bool isPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && AssetManifest::isSafeRelativePath(name) &&
           name != pointerFileName;
}

} // namespace

std::string PackageStorage::currentName() const {
    std::ifstream stream(pointerPath(), std::ios::binary);
    std::string name;
    std::getline(stream, name);
    return isPlainName(name) ? name : std::string{};
}

std::string PackageStorage::currentFolder() const {
    const std::string name = currentName();
    if (name.empty()) return {};
    std::error_code error;
    const std::string folder = storagePath_ + name + "/";
    // A pointer to a folder that is gone reads as no version at all.
    return fs::is_directory(folder, error) ? folder : std::string{};
}

bool PackageStorage::install(const std::string& assembledFolder, const std::string& name, std::string& error) const {
    std::error_code ignored;
    fs::create_directories(storagePath_, ignored);
    const std::string target = storagePath_ + name;
    // This check must come before the removal below, which would otherwise delete the version
    // being read.
    if (name == currentName()) {
        error = "version folder " + target + " is the one in use";
        return false;
    }
    // Left by an update that stopped between its rename and the pointer switch.
    fs::remove_all(target, ignored);
    if (std::rename(assembledFolder.c_str(), target.c_str()) != 0) {
        error = "cannot move " + assembledFolder + " to " + target + ": " + std::strerror(errno);
        return false;
    }
    // The pointer's new text waits beside it, so it goes to disk with the version's files: one
    // flush of everything, then the switch, then the switch's own flush.
    const std::string pointerText = pointerPath() + ".tmp";
    std::vector<SyncTarget> targets;
    const bool written = writeUnsynced(pointerText, name + "\n") && addTree(target, targets);
    targets.push_back({storagePath_, true});
    // The first parent_path() only drops the final slash: "data/pkg/" gives "data/pkg", then
    // "data". A bare "pkg/" ends up empty, hence the ".".
    const fs::path parent = fs::path(storagePath_).parent_path().parent_path();
    targets.push_back({parent.empty() ? std::string(".") : parent.string(), true});
    if (!written || !syncTogether(targets) || std::rename(pointerText.c_str(), pointerPath().c_str()) != 0) {
        error = "cannot put " + target + " on disk and switch to it: " + std::strerror(errno);
        fs::remove(pointerText, ignored);
        fs::remove_all(target, ignored);
        return false;
    }
    // The switch has already happened here, so a failure is logged and not returned: false would
    // mean the old version is still in use.
    if (!syncTogether({{storagePath_, true}}))
        logWarning("cannot flush the switch to " + name + ": " + std::strerror(errno));
    return true;
}

void PackageStorage::removeUnused() const {
    // Without a usable pointer this is empty, and everything but the pointer file goes.
    const std::string keep = currentName();
    std::error_code error;
    for (auto it = fs::directory_iterator(storagePath_, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (entry == pointerFileName || (!keep.empty() && entry == keep)) continue;
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
        if (removeError) logWarning("cannot remove " + it->path().string() + ": " + removeError.message());
    }
}

// The digest part keeps two manifests with the same version number apart, as in "v1.2-9e107d9d".
std::string PackageStorage::folderNameFor(const std::string& version, const std::string& manifestText) {
    return "v" + version + "-" + Md5::ofBytes(manifestText).substr(0, 8);
}

std::string PackageStorage::unusedFolderNameFor(const std::string& version, const std::string& manifestText) const {
    const std::string name = folderNameFor(version, manifestText);
    // Names can alternate: once the "-repaired" folder is in use, the plain name is free for the
    // next repair.
    return name == currentName() ? name + "-repaired" : name;
}

} // namespace engine
