/*
 * Runs one layout file as the whole application. The constructor settles the file name, launching
 * builds a scene from it and hands that scene to the director, and the background and foreground
 * calls only halt and resume the director's animation.
 */
#include "desktop/LayoutPreview.h"

#include <filesystem>

#include "desktop/LayoutPreviewScene.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"

namespace desktop {
namespace {

/// A layout given as a path on disk is loaded by its full path, so any file previews, not only content.
std::string layoutNameFor(const std::string& file) {
    std::error_code error;
    // The error_code form reports a missing file as false instead of throwing, so a name with no
    // such file on disk, or an empty one, passes through unchanged.
    if (file.empty() || !std::filesystem::is_regular_file(file, error)) return file;
    return std::filesystem::absolute(file, error).string();
}

} // namespace

LayoutPreview::LayoutPreview(std::string layoutFile, std::string animation, bool watchFile)
    : layoutFile_(layoutNameFor(layoutFile)), animation_(std::move(animation)), watchFile_(watchFile) {}

bool LayoutPreview::applicationDidFinishLaunching() {
    LayoutPreviewScene* scene = LayoutPreviewScene::create(layoutFile_, animation_, watchFile_);
    if (!scene) return false;
    engine::logInfo("preview: showing " + layoutFile_ + (animation_.empty() ? "" : ", playing " + animation_) +
                    (watchFile_ ? ", reloading when the file changes" : ""));
    engine::Director::getInstance().runWithScene(scene);
    return true;
}

void LayoutPreview::applicationDidEnterBackground() { engine::Director::getInstance().stopAnimation(); }

void LayoutPreview::applicationWillEnterForeground() { engine::Director::getInstance().startAnimation(); }

} // namespace desktop
