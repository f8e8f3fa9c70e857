/*
 * Fills a textured triangle row by row in integer arithmetic. Three edge weights, one per corner,
 * are set up at the centre of the first pixel of the clipped bounding box and from there only
 * added to. For each row limitSpan narrows the box to the pixels inside all three edges, so no
 * pixel is tested on its own. Two Coordinate objects then walk the picture's column and line along
 * that span, and the pixels found go in batches to blendModulatedRow.
 */
#include "engine/render/TriangleBlend.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace engine {
namespace {

/// Corner positions carry one bit of fraction: pixel centres fall on whole numbers.
constexpr int fractionBits = 1;
/// Pixels of a span gathered at a time.
constexpr int kGatherLength = 256;

struct Point {
    int x = 0;
    int y = 0;
};

/// (b - a) x (c - a)
int cross(Point a, Point b, int cx, int cy) { return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x); }

// With y growing downwards, a clockwise triangle's top edge runs right and its left edges run up;
// the other winding reverses both. A pixel centre exactly on an edge shared by two triangles is so
// drawn by one of them, not blended twice.
bool isTopLeft(Point a, Point b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

/// `value` * `factor` with the wrap-around of 32-bit arithmetic.
int wrappingProduct(int value, int factor) {
    // Unsigned multiplication wraps by definition; signed overflow would be undefined.
    return static_cast<int>(static_cast<std::uint32_t>(value) * static_cast<std::uint32_t>(factor));
}

// Needs a positive divisor. Division truncates, so -7 / 2 gives -3; as -3 * 2 = -6 lies above -7,
// the result is lowered to -4.
std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

/// Narrows [first, last] to the x where weight + x * step is not negative.
void limitSpan(int weight, int step, int& first, int& last) {
    if (step == 0) {
        // The weight is the same along the whole row, so a negative one empties the span; later
        // calls only narrow it, so it stays empty.
        if (weight < 0) last = first - 1;
    } else if (step > 0) {
        // weight + x * step >= 0  <=>  x >= ceil(-weight / step)
        first = static_cast<int>(std::max<std::int64_t>(first, -floorDivide(weight, step)));
    } else {
        // Weight 5 with step -2 gives 2: x = 2 leaves 1, while x = 3 would give -1.
        last = static_cast<int>(std::min<std::int64_t>(last, floorDivide(weight, -step)));
    }
}

/// numerator / divisor rounded towards zero, as the numerator grows by a fixed step: the quotient and
/// remainder are carried along instead of dividing at every pixel.
class Coordinate {
public:
    // `divisor` must be positive. Flooring keeps both remainders in 0..divisor - 1, so their sum
    // in step() needs at most one carry.
    Coordinate(std::int64_t numerator, std::int64_t step, int divisor)
        : numerator_(numerator), step_(step), divisor_(divisor), quotient_(floorDivide(numerator, divisor)),
          remainder_(numerator - quotient_ * divisor), stepQuotient_(floorDivide(step, divisor)),
          stepRemainder_(step - stepQuotient_ * divisor) {}

    // The quotient is held floored: -7 / 2 is kept as -4 with remainder 1, and the added 1 gives
    // the truncated -3.
    int get() const { return static_cast<int>(quotient_ + (numerator_ < 0 && remainder_ != 0 ? 1 : 0)); }
    void step() {
        numerator_ += step_;
        quotient_ += stepQuotient_;
        remainder_ += stepRemainder_;
        if (remainder_ >= divisor_) {
            remainder_ -= divisor_;
            ++quotient_;
        }
    }

private:
    // Members initialise in this order, and each remainder is computed from the quotient declared
    // before it.
    std::int64_t numerator_;
    std::int64_t step_;
    std::int64_t divisor_;
    std::int64_t quotient_;
    std::int64_t remainder_;
    std::int64_t stepQuotient_;
    std::int64_t stepRemainder_;
};

} // namespace

void blendTriangle(const TexturedPicture& picture, PixelRows target, int targetWidth, int targetHeight,
                   const SDL_Rect& clip, const SDL_Vertex* const (&corners)[3], Color4B modulate) {
    Point source[3];
    Point point[3];
    for (int i = 0; i < 3; ++i) {
        source[i] = {static_cast<int>(corners[i]->tex_coord.x * static_cast<float>(picture.width)),
                     static_cast<int>(corners[i]->tex_coord.y * static_cast<float>(picture.height))};
        // Truncated before the shift: 10.9 becomes 10, then 20 in half pixels.
        point[i] = {static_cast<int>(corners[i]->position.x) << fractionBits, static_cast<int>(corners[i]->position.y)
                                                                                  << fractionBits};
    }
    const Point d0 = point[0];
    const Point d1 = point[1];
    const Point d2 = point[2];
    int area = cross(d0, d1, d2.x, d2.y);
    // Corners on one line cover nothing, and the area is the divisor of the picture coordinates
    // below.
    if (area == 0) return;

    const int minX = std::min({d0.x, d1.x, d2.x});
    const int minY = std::min({d0.y, d1.y, d2.y});
    SDL_Rect rect{minX >> fractionBits, minY >> fractionBits, (std::max({d0.x, d1.x, d2.x}) - minX) >> fractionBits,
                  (std::max({d0.y, d1.y, d2.y}) - minY) >> fractionBits};
    // The weights reach the largest picture coordinate itself: those corners move one pixel in.
    const int sourceMaxX = std::max({source[0].x, source[1].x, source[2].x});
    const int sourceMaxY = std::max({source[0].y, source[1].y, source[2].y});
    // If all corners share one coordinate, it stays as it is; the clamp in the pixel loop keeps it
    // inside the picture.
    const bool sourceWide = sourceMaxX > std::min({source[0].x, source[1].x, source[2].x});
    const bool sourceTall = sourceMaxY > std::min({source[0].y, source[1].y, source[2].y});
    for (Point& corner : source) {
        if (sourceWide && corner.x == sourceMaxX) --corner.x;
        if (sourceTall && corner.y == sourceMaxY) --corner.y;
    }
    const SDL_Rect whole{0, 0, targetWidth, targetHeight};
    SDL_IntersectRect(&rect, &whole, &rect);
    SDL_IntersectRect(&rect, &clip, &rect);
    if (rect.w <= 0 || rect.h <= 0) return;

    const bool clockwise = area > 0;
    // From here the area is positive, and `sign` makes the weights positive inside for either
    // winding.
    area = std::abs(area);
    const int sign = clockwise ? 1 : -1;
    // One pixel is two half-pixel units, hence the shift.
    const int stepX0 = sign * ((d1.y - d2.y) << fractionBits);
    const int stepX1 = sign * ((d2.y - d0.y) << fractionBits);
    const int stepX2 = sign * ((d0.y - d1.y) << fractionBits);
    const int stepY0 = sign * ((d2.x - d1.x) << fractionBits);
    const int stepY1 = sign * ((d0.x - d2.x) << fractionBits);
    const int stepY2 = sign * ((d1.x - d0.x) << fractionBits);
    const Point s0 = source[0];
    const Point s1 = source[1];
    const Point s2 = source[2];
    // The three weights add up to the area, so the third is replaced by area - w0 - w1, leaving
    // differences from corner 2 plus corner 2 times the area.
    const std::int64_t sourceX0 = s0.x - s2.x;
    const std::int64_t sourceX1 = s1.x - s2.x;
    const std::int64_t sourceY0 = s0.y - s2.y;
    const std::int64_t sourceY1 = s1.y - s2.y;
    const std::int64_t sourceX2 = wrappingProduct(s2.x, area);
    const std::int64_t sourceY2 = wrappingProduct(s2.y, area);
    // The first pixel's centre.
    const int centreX = (rect.x << fractionBits) + (1 << fractionBits) / 2;
    // Row 3 has its centre at 7 half pixels, which is 3.5.
    const int centreY = (rect.y << fractionBits) + (1 << fractionBits) / 2;
    int row0 = sign * cross(d1, d2, centreX, centreY);
    int row1 = sign * cross(d2, d0, centreX, centreY);
    int row2 = sign * cross(d0, d1, centreX, centreY);
    // The bias turns "not negative" into "positive" for edges that are not top or left, as weights
    // are whole numbers.
    const int bias0 = isTopLeft(d1, d2, clockwise) ? 0 : -1;
    const int bias1 = isTopLeft(d2, d0, clockwise) ? 0 : -1;
    const int bias2 = isTopLeft(d0, d1, clockwise) ? 0 : -1;

    const int lastX = picture.width - 1;
    const int lastY = picture.height - 1;
    const auto* pictureBytes = reinterpret_cast<const unsigned char*>(picture.pixels.pixels);
    std::uint32_t gathered[kGatherLength];
    const std::int64_t stepSourceX = stepX0 * sourceX0 + stepX1 * sourceX1;
    const std::int64_t stepSourceY = stepX0 * sourceY0 + stepX1 * sourceY1;
    auto* targetRow = reinterpret_cast<unsigned char*>(target.pixels) +
                      static_cast<std::ptrdiff_t>(rect.y) * target.pitch + static_cast<std::ptrdiff_t>(rect.x) * 4;
    for (int y = 0; y < rect.h; ++y, targetRow += target.pitch) {
        int first = 0;
        int last = rect.w - 1;
        limitSpan(row0 + bias0, stepX0, first, last);
        limitSpan(row1 + bias1, stepX1, first, last);
        limitSpan(row2 + bias2, stepX2, first, last);
        if (first <= last) {
            // The bias only decides coverage; the picture position uses the plain weights.
            const int w0 = row0 + first * stepX0;
            const int w1 = row1 + first * stepX1;
            Coordinate pictureX(w0 * sourceX0 + w1 * sourceX1 + sourceX2, stepSourceX, area);
            Coordinate pictureY(w0 * sourceY0 + w1 * sourceY1 + sourceY2, stepSourceY, area);
            auto* pixels = reinterpret_cast<std::uint32_t*>(targetRow);
            // The picture's pixels of the span are gathered first, then blended as one row.
            for (int start = first; start <= last; start += kGatherLength) {
                // A span of 600 pixels goes in runs of 256, 256 and 88; the coordinates carry on
                // from run to run.
                const int length = std::min(kGatherLength, last - start + 1);
                for (int i = 0; i < length; ++i) {
                    // Kept inside the picture where rounding at an edge could step out of it.
                    const int column = std::clamp(pictureX.get(), 0, lastX);
                    const int line = std::clamp(pictureY.get(), 0, lastY);
                    gathered[i] = reinterpret_cast<const std::uint32_t*>(
                        pictureBytes + static_cast<std::ptrdiff_t>(line) * picture.pixels.pitch)[column];
                    pictureX.step();
                    pictureY.step();
                }
                blendModulatedRow(gathered, pixels + start, length, modulate);
            }
        }
        // Rows without any covered pixel must advance the weights too.
        row0 += stepY0;
        row1 += stepY1;
        row2 += stepY2;
    }
}

} // namespace engine
