/*
 * Resolves content names against an ordered list of folders, where the first folder holding the
 * file wins. Names are first turned into the file name on disk, so lookups, messages and reading
 * agree on the same file.
 */
#include "tools/content-check/ContentTree.h"

#include <fstream>
#include <sstream>

#include "engine/ui/ContentName.h"

namespace content_check {

std::string layoutFileName(std::string_view name) {
    const bool json = name.ends_with(".csb") || name.ends_with(".plist");
    return json ? engine::jsonFileForContentName(name) : std::string(name);
}

ContentTree::ContentTree(std::vector<Folder> folders) : folders_(std::move(folders)) {}

std::optional<std::filesystem::path> ContentTree::locate(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    const std::string file = layoutFileName(name);
    for (const Folder& folder : folders_) {
        std::error_code error;
        const std::filesystem::path path = folder.path / file;
        // The error code makes a path that cannot be examined count as not found instead of
        // throwing.
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    return std::nullopt;
}

std::string ContentTree::shown(std::string_view name) const {
    const std::string file = layoutFileName(name);
    for (const Folder& folder : folders_) {
        std::error_code error;
        if (std::filesystem::is_regular_file(folder.path / file, error)) return folder.shownAs + "/" + file;
    }
    // A file found nowhere is shown in the last folder, which for res_en over res is res.
    return folders_.empty() ? file : folders_.back().shownAs + "/" + file;
}

std::string ContentTree::text(std::string_view name) const {
    const auto path = locate(name);
    // A missing file and an empty one both give an empty string; locate() tells them apart.
    if (!path) return {};
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace content_check
