#include "desktop/LayoutPreview.h"

#include <filesystem>

#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"

namespace desktop {
namespace {

/// A layout given as a path on disk is loaded by its full path, so any file previews, not only content.
std::string layoutNameFor(const std::string& file) {
    std::error_code error;
    if (file.empty() || !std::filesystem::is_regular_file(file, error)) return file;
    return std::filesystem::absolute(file, error).string();
}

} // namespace

LayoutPreview::LayoutPreview(std::string layoutFile, std::string animation)
    : layoutFile_(layoutNameFor(layoutFile)), animation_(std::move(animation)) {}

bool LayoutPreview::applicationDidFinishLaunching() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return false;
    engine::Node* root = engine::LayoutLoader::createNode(layoutFile_);
    scene->addChild(root);
    if (!animation_.empty()) {
        engine::Timeline* timeline = engine::LayoutLoader::createTimeline(layoutFile_);
        root->runAction(timeline);
        timeline->play(animation_, true);
    }
    engine::logInfo("preview: showing " + layoutFile_ + (animation_.empty() ? "" : ", playing " + animation_));
    engine::Director::getInstance().runWithScene(scene);
    return true;
}

void LayoutPreview::applicationDidEnterBackground() { engine::Director::getInstance().stopAnimation(); }

void LayoutPreview::applicationWillEnterForeground() { engine::Director::getInstance().startAnimation(); }

} // namespace desktop
