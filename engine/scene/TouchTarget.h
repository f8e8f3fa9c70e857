#pragma once
// What the TouchDispatcher needs from a node that takes touches (Widget
// implements it). A node exposes it through Node::asTouchTarget().

#include "engine/base/Geometry.h"
#include "engine/scene/Touch.h"

namespace engine {

class TouchTarget {
public:
    /// Whether a touch beginning at `worldPoint` is claimed: the target is
    /// touch enabled, enabled, visible with all its ancestors, and the point
    /// is inside its content rectangle and inside every clipping ancestor.
    virtual bool claimsTouchAt(Vec2 worldPoint) = 0;
    /// Whether the point is inside the content rectangle (decides Ended versus Canceled).
    virtual bool containsWorldPoint(Vec2 worldPoint) const = 0;
    /// A claimed touch that swallows is not offered to targets drawn below.
    virtual bool isSwallowingTouches() const = 0;
    /// Delivers one phase of a claimed touch.
    virtual void onTouchEvent(TouchEventType type, const Touch& touch) = 0;

protected:
    ~TouchTarget() = default;
};

} // namespace engine
