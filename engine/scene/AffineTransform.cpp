/*
 * Combines, inverts and bounds 2D affine transforms held as a 2x2 matrix plus an offset. The
 * methods return new values and leave their operands alone.
 */
#include "engine/scene/AffineTransform.h"

#include <algorithm>

namespace engine {

AffineTransform AffineTransform::concat(const AffineTransform& inner) const {
    return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,        a * inner.c + c * inner.d,
            b * inner.c + d * inner.d, a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
}

AffineTransform AffineTransform::inverse() const {
    const float determinant = a * d - b * c;
    // Only an exact zero counts as singular; dividing by it would fill the result with infinities
    // or NaNs.
    if (determinant == 0) return identity();
    const float f = 1.0f / determinant;
    return {d * f, -b * f, -c * f, a * f, (c * ty - d * tx) * f, (b * tx - a * ty) * f};
}

Rect AffineTransform::applyToRect(const Rect& rect) const {
    // After a rotation any corner can be the extreme one, so all four are mapped: a unit square
    // turned by 45 degrees gets bounds about 1.41 wide.
    const Vec2 corners[4] = {apply({rect.getMinX(), rect.getMinY()}), apply({rect.getMaxX(), rect.getMinY()}),
                             apply({rect.getMinX(), rect.getMaxY()}), apply({rect.getMaxX(), rect.getMaxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

} // namespace engine
