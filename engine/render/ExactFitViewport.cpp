/*
 * Converts points between window and design coordinates with one scale per axis and a flip of y,
 * and works out a window size that keeps the design's proportions.
 */
#include "engine/render/ExactFitViewport.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vec2 ExactFitViewport::getScale() const {
    if (windowSize_.width <= 0 || windowSize_.height <= 0) return {1, 1};
    return {designSize_.width / windowSize_.width, designSize_.height / windowSize_.height};
}

Vec2 ExactFitViewport::windowToDesign(Vec2 windowPoint) const {
    const Vec2 scale = getScale();
    // With a 960x640 design in a 480x320 window the scale is 2, so window y 0 gives 640 and y 320
    // gives 0.
    return {windowPoint.x * scale.x, designSize_.height - windowPoint.y * scale.y};
}

Vec2 ExactFitViewport::designToWindow(Vec2 designPoint) const {
    const Vec2 scale = getScale();
    return {designPoint.x / scale.x, (designSize_.height - designPoint.y) / scale.y};
}

Size ExactFitViewport::fitWindowSize(Size designSize, Size available) {
    if (designSize.width <= 0 || designSize.height <= 0) return {};
    const float factor = std::min({1.0f, available.width / designSize.width, available.height / designSize.height});
    // An available area without a size would shrink the window to nothing, so the design size is
    // used unchanged.
    if (factor <= 0) return designSize;
    return {std::floor(designSize.width * factor), std::floor(designSize.height * factor)};
}

} // namespace engine
