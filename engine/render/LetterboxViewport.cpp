/*
 * Computes the letterboxed picture area, then derives the scale and both point conversions from
 * it. Nothing is cached, so a new window size takes effect on the next call.
 */
#include "engine/render/LetterboxViewport.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rect LetterboxViewport::pictureArea(Size designSize, Size window) {
    if (designSize.width <= 0 || designSize.height <= 0 || window.width <= 0 || window.height <= 0)
        return {{0, 0}, window};
    // The tighter axis decides: an 800x600 design in a 1920x1080 window has ratios 2.4 and 1.8, so
    // the picture is 1440x1080 at x 240.
    const float factor = std::min(window.width / designSize.width, window.height / designSize.height);
    const float width = std::round(designSize.width * factor);
    const float height = std::round(designSize.height * factor);
    return {{std::floor((window.width - width) / 2), std::floor((window.height - height) / 2)}, {width, height}};
}

float LetterboxViewport::getScale() const {
    const Rect area = getPictureArea();
    if (area.size.width <= 0 || designSize_.width <= 0) return 1;
    return designSize_.width / area.size.width;
}

Vec2 LetterboxViewport::windowToDesign(Vec2 windowPoint) const {
    const Rect area = getPictureArea();
    const float scale = getScale();
    // Subtracting from the design height flips y, so the picture's top edge maps to the full
    // height.
    return {(windowPoint.x - area.origin.x) * scale, designSize_.height - (windowPoint.y - area.origin.y) * scale};
}

Vec2 LetterboxViewport::designToWindow(Vec2 designPoint) const {
    const Rect area = getPictureArea();
    const float scale = getScale();
    return {area.origin.x + designPoint.x / scale, area.origin.y + (designSize_.height - designPoint.y) / scale};
}

Size LetterboxViewport::fitWindowSize(Size designSize, Size available) {
    if (designSize.width <= 0 || designSize.height <= 0) return {};
    const float factor = std::min({1.0f, available.width / designSize.width, available.height / designSize.height});
    // With no usable space the design size is returned unshrunk.
    if (factor <= 0) return designSize;
    return {std::floor(designSize.width * factor), std::floor(designSize.height * factor)};
}

} // namespace engine
