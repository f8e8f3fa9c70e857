/*
 * Draws a horizontal slice of a picture, or of the fill colour, in proportion to a percentage.
 * setPercent() keeps percent_ within 0 to 100, and draw() relies on that range when it turns it
 * into a fraction of the width.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/DrawContext.h"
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
    // std::clamp would pass not-a-number through, so it is caught first.
    percent_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

// The fill stands in for a missing picture here, instead of lying below it.
void LoadingBar::draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const {
    const float fraction = percent_ / 100.0f;
    if (fraction <= 0) return;
    const Size size = getContentSize();
    const bool fromLeft = direction_ == Direction::LeftToRight;
    // At 25 % of a bar 200 wide that fills from the right, shown starts at 150 and is 50 wide,
    // while region covers 0.75 to 1. Both shrink together, so the picture is uncovered, not
    // squeezed.
    const Rect shown{{fromLeft ? 0 : size.width * (1 - fraction), 0}, {size.width * fraction, size.height}};
    const TextureRegion region = fromLeft ? TextureRegion{0, 0, fraction, 1} : TextureRegion{1 - fraction, 0, 1, 1};
    if (context.drawPicture(textureFile_, world, shown, region, modulate)) return;
    if (hasFill()) context.fillRect(world, shown, multiplyColors(getFillColor(), modulate));
}

} // namespace engine
