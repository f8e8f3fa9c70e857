#include "desktop/LayoutPreviewScene.h"

#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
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

std::string LayoutPreviewScene::readLayoutText() const {
    return engine::FileUtils::getInstance().getStringFromFile(engine::LayoutLoader::fileNameFor(layoutFile_));
}

void LayoutPreviewScene::show() {
    shownText_ = readLayoutText();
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
    if (readLayoutText() == shownText_) return false;
    // The timeline data and picture sizes are cached by name; both may have changed with the file.
    engine::LayoutLoader::clearCache();
    engine::ImageSizeCache::getInstance().clear();
    show();
    ++reloads_;
    engine::logInfo("preview: " + layoutFile_ + " changed on disk; reloaded");
    return true;
}

} // namespace desktop
