#pragma once
// Blends a textured triangle (a rotated picture is two) the way SDL's software
// renderer draws SDL_RenderGeometry in SDL_BLENDMODE_BLEND, to the same pixels:
// corners truncated to whole pixels at half-pixel precision, pixel centres
// inside by the top-left rule, the nearest picture pixel found by the
// barycentric weights, then the modulated blend of PixelBlend.h. SDL does the
// same through a generic per-pixel path many times slower.

#include <SDL.h>

#include "engine/base/Geometry.h"
#include "engine/render/PixelBlend.h"

namespace engine {

struct TexturedPicture {
    ConstPixelRows pixels;
    int width = 0;
    int height = 0;
};

/// Blends the triangle of `corners` (positions in target pixels, picture coordinates 0..1) of `picture`
/// over `target` (`targetWidth` x `targetHeight` ARGB8888 pixels) inside `clip`, modulated by `modulate`.
void blendTriangle(const TexturedPicture& picture, PixelRows target, int targetWidth, int targetHeight,
                   const SDL_Rect& clip, const SDL_Vertex* const (&corners)[3], Color4B modulate);

} // namespace engine
