#pragma once
// How the design-size canvas maps onto a window: scaled to fit, keeping the
// design's proportions (letterbox), centred, with bars on the two sides that
// are left over. Round buttons stay round at any window size, and the whole
// design is always visible.
//
// Window coordinates are SDL's: pixels from the window's top left, y down.
// Design coordinates are the scene's: points from the bottom left, y up.

#include "engine/base/Geometry.h"

namespace engine {

class LetterboxViewport {
public:
    LetterboxViewport(Size designSize, Size windowSize) : designSize_(designSize), windowSize_(windowSize) {}

    void setWindowSize(Size windowSize) { windowSize_ = windowSize; }
    Size getWindowSize() const { return windowSize_; }
    Size getDesignSize() const { return designSize_; }

    /// Design points per window pixel, the same on both axes (1 when the window has no size yet).
    float getScale() const;
    /// Where the picture shows in the window (origin: its top left, in window pixels).
    Rect getPictureArea() const { return pictureArea(designSize_, windowSize_); }
    /// A window position (mouse) as a design point; points on the bars map outside the design.
    Vec2 windowToDesign(Vec2 windowPoint) const;
    Vec2 designToWindow(Vec2 designPoint) const;

    /// The largest area of the design's proportions centred in `window`; whole pixels.
    static Rect pictureArea(Size designSize, Size window);
    /// The largest window with the design's proportions that fits in `available`
    /// (a screen's usable area), never larger than the design itself; whole pixels.
    static Size fitWindowSize(Size designSize, Size available);

private:
    Size designSize_;
    Size windowSize_;
};

} // namespace engine
