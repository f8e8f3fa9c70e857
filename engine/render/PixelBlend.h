#pragma once
// Source-over blending of ARGB8888 pixels, the same pixels as SDL's software
// blitters give for an unscaled copy in SDL_BLENDMODE_BLEND, only faster: SDL
// takes a slow per-pixel path for any alpha or colour modulation (several times
// the time of a plain blend). Two formulas, as SDL's:
// - no modulation: each channel (s * a >> 8) + (d * (255 - a) >> 8), the alpha
//   channel with 255 for its source factor; a pixel of alpha 0 leaves the
//   destination alone, one of alpha 255 replaces it;
// - modulated: the source's colour and alpha multiplied by the modulation (each
//   product divided by 255, rounded down), the colour by the alpha, then
//   source + (255 - alpha) * destination / 255 per channel, alpha included.
// A translucent fill of one colour is SDL's copy of an opaque picture of that
// colour with an alpha: each channel d + ((s - d) * a >> 8) (two channels at a
// time, as SDL does), the alpha channel opaque.
// The rows are written so the compiler vectorises them; on x86-64 a copy for
// AVX2 is picked at run time where the processor has it.

#include <cstdint>

#include "engine/base/Geometry.h"

namespace engine {

struct PixelRows {
    std::uint32_t* pixels = nullptr;
    /// Bytes from one row to the next.
    int pitch = 0;
};

struct ConstPixelRows {
    const std::uint32_t* pixels = nullptr;
    int pitch = 0;
};

/// x / 255 rounded down, for 0 <= x <= 255 * 255.
inline std::uint32_t divideBy255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

/// One pixel of `source` over `destination` by the modulated formula.
inline std::uint32_t blendModulatedPixel(std::uint32_t source, std::uint32_t destination, std::uint32_t modulateRed,
                                         std::uint32_t modulateGreen, std::uint32_t modulateBlue,
                                         std::uint32_t modulateAlpha) {
    const std::uint32_t a = divideBy255((source >> 24) * modulateAlpha);
    const std::uint32_t keep = 255 - a;
    const std::uint32_t red = divideBy255(divideBy255(((source >> 16) & 0xff) * modulateRed) * a);
    const std::uint32_t green = divideBy255(divideBy255(((source >> 8) & 0xff) * modulateGreen) * a);
    const std::uint32_t blue = divideBy255(divideBy255((source & 0xff) * modulateBlue) * a);
    return (a + divideBy255(keep * (destination >> 24))) << 24 |
           (red + divideBy255(keep * ((destination >> 16) & 0xff))) << 16 |
           (green + divideBy255(keep * ((destination >> 8) & 0xff))) << 8 |
           (blue + divideBy255(keep * (destination & 0xff)));
}

/// One row of `width` pixels by the modulated formula (also for white and opaque).
void blendModulatedRow(const std::uint32_t* source, std::uint32_t* destination, int width, Color4B modulate);

/// Blends `width` x `height` pixels of `source` over `destination` (both ARGB8888), modulated by `modulate`
/// (white and opaque: none).
void blendPixels(ConstPixelRows source, PixelRows destination, int width, int height, Color4B modulate);

/// Blends `color` over `width` x `height` pixels of `destination` as SDL's blended fill of a rectangle does
/// (its colour premultiplied, each channel of the pixel scaled by the rest of the opacity over 255).
void blendFilledRect(PixelRows destination, int width, int height, Color4B color);

/// Copies `width` x `height` pixels of `source` onto `destination` as they are (an opaque picture's copy).
void copyPixels(ConstPixelRows source, PixelRows destination, int width, int height);

/// Blends `color` (its alpha the fill's opacity) over `width` x `height` pixels of `destination`.
void blendFill(PixelRows destination, int width, int height, Color4B color);

} // namespace engine
