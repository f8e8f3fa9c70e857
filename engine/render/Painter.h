#pragma once
// Drawing primitives in design space on an SDL renderer: filled and rounded
// rectangles, textured quads and clipping, each placed by a node's
// node-to-world transform. Design points have y up; the painter flips them
// into the target's pixel rows.
//
// Axis-aligned quads (no rotation) are drawn with SDL's rectangle copies on
// whole pixels, which every SDL renderer draws the same way; rotated quads go
// through SDL_RenderGeometry. Buffers are reused, so steady frames do not
// allocate. One painter per renderer; main thread only.

#include <SDL.h>

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/AffineTransform.h"
#include "engine/scene/DrawContext.h"

namespace engine {

class Painter {
public:
    explicit Painter(SDL_Renderer* renderer);

    /// Starts drawing into the renderer's current target, which shows the
    /// design area (0, 0)-(designSize) over `pixelWidth` x `pixelHeight` pixels.
    void beginTarget(Size designSize, int pixelWidth, int pixelHeight);

    void fillRect(const AffineTransform& world, const Rect& local, Color4B color);
    /// `radius` in local points, limited to half the shorter side.
    void fillRoundedRect(const AffineTransform& world, const Rect& local, float radius, Color4B color);
    /// Draws `region` of `texture` over `local`, its colours multiplied by `modulate`.
    void drawTexture(SDL_Texture* texture, const AffineTransform& world, const Rect& local, const TextureRegion& region,
                     Color4B modulate);

    /// Limits drawing to the bounds of `local` in the world (intersected with the current clip) until popClip().
    void pushClip(const AffineTransform& world, const Rect& local);
    void popClip();

    SDL_Renderer* getRenderer() const { return renderer_; }

private:
    struct PixelRect {
        int x = 0, y = 0, width = 0, height = 0;
    };

    /// Design point -> target pixel (y down).
    void toPixels(const AffineTransform& world, float x, float y, float& outX, float& outY) const;
    bool isAxisAligned(const AffineTransform& world) const;
    PixelRect toPixelRect(const AffineTransform& world, const Rect& local) const;
    void applyClip();
    void fillAlignedRoundedRect(const PixelRect& rect, float pixelRadius, Color4B color);
    void setDrawColor(Color4B color);
    void addVertex(const AffineTransform& world, float x, float y, Color4B color, float u, float v);
    /// Untextured geometry takes `color`'s blending (opaque or not); textured geometry the texture's.
    void drawGeometry(SDL_Texture* texture, Color4B color);

    SDL_Renderer* renderer_;
    Size designSize_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    int pixelHeight_ = 0;
    std::vector<PixelRect> clips_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

} // namespace engine
