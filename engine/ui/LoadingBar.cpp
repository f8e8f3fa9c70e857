#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ImageSizeCache.h"

namespace engine {

LoadingBar* LoadingBar::create() { return autoreleaseAfterInit(new LoadingBar()); }

LoadingBar* LoadingBar::create(const std::string& textureFile, float percent) {
    LoadingBar* bar = create();
    if (!bar) return nullptr;
    bar->loadTexture(textureFile);
    bar->setPercent(percent);
    return bar;
}

void LoadingBar::loadTexture(const std::string& textureFile) {
    textureFile_ = textureFile;
    ImageSizeCache::getInstance().applySize(*this, textureFile);
}

void LoadingBar::setPercent(float percent) {
    percent_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

} // namespace engine
