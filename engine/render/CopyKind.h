#pragma once
// The kind of copy a picture or a letter is drawn with: tinted or not, translucent or
// not, scaled or at its own size, and how it blends.
//
// SDL's software renderer keeps one copy routine per texture, made for the last kind
// of copy, and makes it again on the heap whenever the kind changes: a picture drawn
// scaled and at its own size in turns (a pulsing heart, a bouncing letter), or opaque
// and fading, would allocate at each change. The caches so keep a texture per kind a
// picture is drawn with (the same pixels in each); a steady frame then allocates nothing.

#include <cmath>
#include <cstdint>

#include "engine/base/Geometry.h"
#include "engine/scene/DrawContext.h"

namespace engine {

/// Every kind below is smaller than this.
inline constexpr unsigned kCopyKinds = 24;

/// Whether a picture of `sourcePixels` shown over `exact` pixels, `rounded` once on whole pixels,
/// is stretched by the painter: unless shown at its own size within a hundredth of a pixel, or
/// rounded to it (design points are the canvas' pixels; a capture at another size only takes
/// other kinds).
inline bool isScaledCopy(Size exact, Size rounded, Size sourcePixels) {
    constexpr float tolerance = 0.01f;
    const auto axis = [](float shown, float whole, float source) {
        return whole != source && std::abs(shown - source) >= tolerance;
    };
    return axis(exact.width, rounded.width, sourcePixels.width) ||
           axis(exact.height, rounded.height, sourcePixels.height);
}

inline unsigned copyKindOf(Color4B modulate, PictureBlend blend, bool scaled) {
    const bool tinted = modulate.r != 255 || modulate.g != 255 || modulate.b != 255;
    const bool translucent = modulate.a != 255;
    return (tinted ? 1u : 0u) | (translucent ? 2u : 0u) | (scaled ? 4u : 0u) | static_cast<unsigned>(blend) << 3;
}

} // namespace engine
