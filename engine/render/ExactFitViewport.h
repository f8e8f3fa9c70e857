#pragma once
// How the design-size canvas maps onto a window: stretched to fill it
// exactly on both axes (exact fit), so the whole design is always visible
// and a window of the design's proportions shows it undistorted.
//
// Window coordinates are SDL's: pixels from the window's top left, y down.
// Design coordinates are the scene's: points from the bottom left, y up.

#include "engine/base/Geometry.h"

namespace engine {

class ExactFitViewport {
public:
    ExactFitViewport(Size designSize, Size windowSize) : designSize_(designSize), windowSize_(windowSize) {}

    void setWindowSize(Size windowSize) { windowSize_ = windowSize; }
    Size getWindowSize() const { return windowSize_; }
    Size getDesignSize() const { return designSize_; }

    /// Design points per window pixel on each axis (1 when the window has no size yet).
    Vec2 getScale() const;
    /// A window position (mouse) as a design point; points outside the window map outside the design.
    Vec2 windowToDesign(Vec2 windowPoint) const;
    Vec2 designToWindow(Vec2 designPoint) const;

    /// The largest window with the design's proportions that fits in `available`
    /// (a screen's usable area), never larger than the design itself; whole pixels.
    static Size fitWindowSize(Size designSize, Size available);

private:
    Size designSize_;
    Size windowSize_;
};

} // namespace engine
