#pragma once
// Drawing primitives in design space on an SDL renderer: filled and rounded
// rectangles, textured quads and clipping, each placed by a node's
// node-to-world transform. Design points have y up; the painter flips them
// into the target's pixel rows.
//
// Axis-aligned quads (no rotation) are drawn with SDL's rectangle copies on
// whole pixels, which every SDL renderer draws the same way; rotated quads go
// through SDL_RenderGeometry. A picture shown at its own size is copied 1:1.
// With the software renderer, scaled pictures are first stretched into kept
// scratch pictures and large translucent fills are blended as picture copies
// (its fast paths). Unscaled blended copies of readable pictures (see
// ReadableTexture.h) into the canvas surface, when the painter is given one,
// are blended by the painter itself, to the same pixels as SDL's (PixelBlend.h).
// Buffers are reused, so steady frames do not allocate.
// One painter per renderer; main thread only.

#include <SDL.h>

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/AffineTransform.h"
#include "engine/scene/DrawContext.h"

namespace engine {

class Painter {
public:
    explicit Painter(SDL_Renderer* renderer);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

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

    /// Limits all drawing into this target to `area` (pixels), below any clip pushed later.
    void limitTo(const SDL_Rect& area);
    /// Replaces the pixels of the limited area (the whole target when not limited) with `color`.
    void clearLimitedArea(Color4B color);
    /// Pixel bounds of `local` placed by `world`, a pixel larger on every side for rounding.
    SDL_Rect pixelBounds(const AffineTransform& world, const Rect& local) const;
    /// False when nothing of `local` placed by `world` can show inside the current clip.
    bool mayShow(const AffineTransform& world, const Rect& local) const;
    /// True when `local` placed by `world` (axis-aligned) covers every pixel of the target.
    bool coversTarget(const AffineTransform& world, const Rect& local) const;

    SDL_Renderer* getRenderer() const { return renderer_; }
    /// The ARGB8888 surface the software renderer draws into while no texture is its target (null: none
    /// known, every copy is SDL's).
    void setCanvasSurface(SDL_Surface* surface) { canvasSurface_ = surface; }

private:
    struct PixelRect {
        int x = 0, y = 0, width = 0, height = 0;
    };

    /// Design point -> target pixel (y down).
    void toPixels(const AffineTransform& world, float x, float y, float& outX, float& outY) const;
    bool isAxisAligned(const AffineTransform& world) const;
    PixelRect toPixelRect(const AffineTransform& world, const Rect& local) const;
    void applyClip();
    void drawAlignedTexture(SDL_Texture* texture, const AffineTransform& world, const Rect& local,
                            const TextureRegion& region, Color4B modulate);
    void keepUnscaledSize(const AffineTransform& world, const Rect& local, const SDL_Rect& source,
                          PixelRect& rect) const;
    /// Cuts `destination` (and `source` with it) to the target's pixels; false when nothing shows.
    bool clipToTarget(SDL_Rect& source, SDL_Rect& destination, int flip) const;
    void copy(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& destination, int flip, SDL_BlendMode mode,
              Color4B modulate);
    /// Blends an unscaled copy into the canvas surface itself; false when it is left to SDL.
    bool blendIntoCanvas(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& destination, SDL_BlendMode mode,
                         Color4B modulate);
    struct Scratch {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    /// The picture stretched to `width` x `height` at the scratch's top left; null when it must be scaled by SDL.
    SDL_Texture* stretchIntoScratch(SDL_Texture* texture, const SDL_Rect& source, int width, int height,
                                    std::size_t scratchIndex);
    /// One scratch per copy mode: (none, blend, other) x tinted x translucent.
    static std::size_t scratchIndex(SDL_BlendMode mode, Color4B modulate);
    bool ensureScratch(Scratch& scratch, int width, int height);
    /// Blends a large translucent fill as a picture copy; false when it is left to SDL's fill.
    bool blendLargeFill(const SDL_Rect& rect, Color4B color);
    bool blendFillsIntoCanvas(std::span<const SDL_Rect> rects, Color4B color);
    bool ensureFillPicture(int width, int height, Color4B color);
    void fillAlignedRoundedRect(const PixelRect& rect, float pixelRadius, Color4B color);
    void setDrawColor(Color4B color);
    void addVertex(const AffineTransform& world, float x, float y, Color4B color, float u, float v);
    /// Untextured geometry takes `color`'s blending (opaque or not); textured geometry the texture's.
    void drawGeometry(SDL_Texture* texture, Color4B color);
    /// Blends the textured triangles into the canvas surface itself; false when they are left to SDL.
    bool blendTrianglesIntoCanvas(SDL_Texture* texture);
    /// The canvas surface's part the current clip leaves; false when there is no canvas surface or it is not the
    /// target.
    bool canvasClip(SDL_Rect& clip) const;
    /// True when a vertex lies more than the target's size outside it.
    bool reachesFarPastTarget() const;
    /// Replaces the triangles with their parts inside the target.
    void clipGeometryToTarget();

    static constexpr int maxScratchSide = 4096;

    SDL_Renderer* renderer_;
    bool software_ = false;
    SDL_Surface* canvasSurface_ = nullptr;
    std::array<Scratch, 12> scratches_{};
    /// An opaque picture of one colour (fillColor_) for large translucent fills.
    Scratch fill_;
    Color4B fillColor_;
    Size designSize_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    std::vector<PixelRect> clips_;
    /// The rectangles of a rounded fill.
    std::vector<SDL_Rect> rows_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    /// Buffers of clipGeometryToTarget().
    std::vector<SDL_Vertex> clippedVertices_;
    std::vector<int> clippedIndices_;
    std::vector<SDL_Vertex> polygon_;
    std::vector<SDL_Vertex> kept_;
};

} // namespace engine
