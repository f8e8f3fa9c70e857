#pragma once
// The content as the game finds it: content names ("data/flow.csv",
// "scene/MainScene.csb") resolved through an ordered list of folders, the
// first folder holding the file winning (content/res_en before content/res).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/TableFile.h"

namespace content_check {

class ContentTree {
public:
    /// `folders` in search order; `shownAs` is how each folder is named in messages.
    struct Folder {
        std::filesystem::path path;
        std::string shownAs;
    };
    explicit ContentTree(std::vector<Folder> folders);

    /// The file a content name reads (layouts and particle definitions: their ".json").
    std::optional<std::filesystem::path> locate(std::string_view name) const;
    bool exists(std::string_view name) const { return locate(name).has_value(); }
    /// How messages name the file of `name` (its folder's shown name + the name); the first folder when missing.
    std::string shown(std::string_view name) const;
    /// The whole text of `name`; empty when it does not exist.
    std::string text(std::string_view name) const;
    /// The lines of a tab-separated table, read by the game's own reader.
    std::vector<TableFile::Line> table(std::string_view name) const { return TableFile::parse(text(name)); }

    const std::vector<Folder>& folders() const { return folders_; }

private:
    std::vector<Folder> folders_;
};

/// The file the engine reads for a layout or particle name ("scene/MainScene.csb" ->
/// "scene/MainScene.json", "images/particle/par_smoke.plist" -> ".json"); other names unchanged.
std::string layoutFileName(std::string_view name);

} // namespace content_check
