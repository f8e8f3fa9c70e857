/*
 * Shows one layout and, when watching, keeps it in step with the disk by comparing texts. show()
 * stores the combined text of the layout and the files it names, then builds the nodes;
 * reloadIfChanged(), run by a timer, reads that text again and calls show() after clearing the
 * caches when the two differ.
 */
#include "desktop/LayoutPreviewScene.h"

#include <regex>

#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ContentName.h"
#include "engine/ui/ImageSizeCache.h"

namespace desktop {

LayoutPreviewScene* LayoutPreviewScene::create(std::string layoutFile, std::string animation, bool watchFile) {
    return autoreleaseAfterInit(new LayoutPreviewScene(std::move(layoutFile), std::move(animation), watchFile));
}

LayoutPreviewScene::LayoutPreviewScene(std::string layoutFile, std::string animation, bool watchFile)
    : layoutFile_(std::move(layoutFile)), animation_(std::move(animation)), watchFile_(watchFile) {}

bool LayoutPreviewScene::init() {
    if (!Scene::init()) return false;
    show();
    if (watchFile_) schedule([this](float) { reloadIfChanged(); }, kWatchInterval, "LayoutFileWatch");
    return true;
}

namespace {

// Depth 2 reads the layout, the files it names and the files those name. The limit also ends the
// recursion when two layouts name each other.
constexpr int kNamedFileDepth = 2;

/// The text of `name` followed by the texts of the files it names ("....png", "....csb"...).
void appendFiles(const std::string& name, int depth, std::string& out) {
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    // Layouts and particle files are read as their JSON; pictures as they are.
    const bool json = name.ends_with(".csb") || name.ends_with(".plist") || name.ends_with(".json");
    const std::string text = files.getStringFromFile(json ? engine::jsonFileForContentName(name) : name);
    out += name + '\n' + text + '\n';
    // The last level's own text is already appended at this point; only the names inside it are
    // not followed.
    if (depth == 0) return;
    static const std::regex named(R"re("([^"]+\.(?:png|jpg|csb|plist|json))")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it)
        appendFiles((*it)[1].str(), depth - 1, out);
}

} // namespace

std::string LayoutPreviewScene::readFiles() const {
    std::string files;
    appendFiles(layoutFile_, kNamedFileDepth, files);
    return files;
}

void LayoutPreviewScene::show() {
    // Read before the nodes are built, so an edit saved during the build still differs from this
    // text at the next check.
    shownFiles_ = readFiles();
    if (root_) root_->removeFromParent();
    root_ = engine::LayoutLoader::createNode(layoutFile_);
    addChild(root_);
    if (!animation_.empty()) {
        engine::Timeline* timeline = engine::LayoutLoader::createTimeline(layoutFile_);
        root_->runAction(timeline);
        timeline->play(animation_, true);
    }
}

bool LayoutPreviewScene::reloadIfChanged() {
    if (readFiles() == shownFiles_) return false;
    // Timelines, picture sizes and textures are cached by name; each may have changed on disk.
    engine::LayoutLoader::clearCache();
    engine::ImageSizeCache::getInstance().clear();
    engine::FileUtils::getInstance().markFilesChanged();
    show();
    ++reloads_;
    engine::logInfo("preview: " + layoutFile_ + " or a file it names changed on disk; reloaded");
    return true;
}

} // namespace desktop
