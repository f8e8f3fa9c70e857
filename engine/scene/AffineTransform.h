#pragma once
// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
// Nodes use it to map their local space (origin at the bottom-left corner of
// the content rectangle, y up) to their parent's space and to the world.

#include "engine/base/Geometry.h"

namespace engine {

struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }

    constexpr Vec2 apply(Vec2 point) const { return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty}; }
    /// `this` applied after `inner`: (this * inner)(p) == this(inner(p)).
    AffineTransform concat(const AffineTransform& inner) const;
    /// The inverse; identity when the transform is singular (a node scaled to 0).
    AffineTransform inverse() const;
    /// Axis-aligned bounds of `rect` after the transform.
    Rect applyToRect(const Rect& rect) const;
};

} // namespace engine
