#include "engine/render/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numbers>
#include <tuple>
#include <utility>

#include "engine/render/PixelBlend.h"
#include "engine/render/ReadableTexture.h"
#include "engine/render/TriangleBlend.h"

namespace engine {
namespace {

// Eight segments need nine points per corner, so a rotated rounded rectangle has 36 rim points
// plus a centre: 37 vertices and 108 indices, the amounts the constructor reserves.
constexpr int cornerSegments = 8;

// Pixel coordinates are kept this far from the target at most, so a huge scale cannot overflow them.
constexpr float farthestPixel = 1 << 20;

int roundToPixel(float value) {
    return static_cast<int>(std::lround(std::clamp(value, -farthestPixel, farthestPixel)));
}

SDL_Color toSdl(Color4B color) { return {color.r, color.g, color.b, color.a}; }

// The mode starts as blending, so that is the answer when SDL cannot tell.
SDL_BlendMode blendModeOf(SDL_Texture* texture) {
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &mode);
    return mode;
}

} // namespace

Painter::Painter(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    // Render targets are required as well, because the shortcuts this flag enables paint into
    // textures of their own.
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
                (info.flags & SDL_RENDERER_TARGETTEXTURE);
    clips_.reserve(16);
    rows_.reserve(1024);
    vertices_.reserve(4 * (cornerSegments + 1) + 1);
    indices_.reserve(3 * 4 * (cornerSegments + 1));
}

// Has to run while the renderer still exists, as SDL destroys a renderer's textures along with it.
Painter::~Painter() {
    for (Scratch& scratch : scratches_) {
        if (scratch.texture) SDL_DestroyTexture(scratch.texture);
    }
    if (fill_.texture) SDL_DestroyTexture(fill_.texture);
}

void Painter::beginTarget(Size designSize, int pixelWidth, int pixelHeight) {
    designSize_ = designSize;
    // Pixels per design point: a 960-wide design on a 1920-pixel target gives 2. A design side
    // without a size falls back to 1 instead of dividing by zero.
    scaleX_ = designSize.width > 0 ? static_cast<float>(pixelWidth) / designSize.width : 1;
    scaleY_ = designSize.height > 0 ? static_cast<float>(pixelHeight) / designSize.height : 1;
    pixelWidth_ = pixelWidth;
    pixelHeight_ = pixelHeight;
    // Clips left over from the previous target are in that target's pixels and mean nothing here.
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Painter::toPixels(const AffineTransform& world, float x, float y, float& outX, float& outY) const {
    const Vec2 point = world.apply({x, y});
    outX = point.x * scaleX_;
    // The flip uses the pixel height: with 640 rows and scale 1, a point at y 100 lands on row
    // 540.
    outY = static_cast<float>(pixelHeight_) - point.y * scaleY_;
}

// Mirrored and half-turned transforms pass too, since only a and d are negative there; a quarter
// turn fails, because its b and c are not zero.
bool Painter::isAxisAligned(const AffineTransform& world) const {
    return std::abs(world.b) < 1e-6f && std::abs(world.c) < 1e-6f;
}

Painter::PixelRect Painter::toPixelRect(const AffineTransform& world, const Rect& local) const {
    float x0, y0, x1, y1;
    toPixels(world, local.getMinX(), local.getMinY(), x0, y0);
    toPixels(world, local.getMaxX(), local.getMaxY(), x1, y1);
    // Whole pixels: every renderer then covers exactly the same pixels.
    const int left = roundToPixel(std::min(x0, x1));
    const int right = roundToPixel(std::max(x0, x1));
    const int top = roundToPixel(std::min(y0, y1));
    const int bottom = roundToPixel(std::max(y0, y1));
    return {left, top, right - left, bottom - top};
}

// Replaces the whole clip stack with one area in target pixels. Later pushClip calls intersect
// with it, so nothing nested can draw outside it. Call it after beginTarget, which would drop it.
void Painter::limitTo(const SDL_Rect& area) {
    clips_.clear();
    clips_.push_back({area.x, area.y, area.w, area.h});
    applyClip();
}

void Painter::clearLimitedArea(Color4B color) {
    const SDL_Rect area = clips_.empty()
                              ? SDL_Rect{0, 0, pixelWidth_, pixelHeight_}
                              : SDL_Rect{clips_.back().x, clips_.back().y, clips_.back().width, clips_.back().height};
    // Without blending, the colour's alpha is written as it is. A filled rectangle is used because
    // SDL_RenderClear ignores the clip and would wipe the whole target.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRect(renderer_, &area);
}

SDL_Rect Painter::pixelBounds(const AffineTransform& world, const Rect& local) const {
    const PixelRect rect = toPixelRect(AffineTransform::identity(), world.applyToRect(local));
    // The margin of one pixel on each side allows for rounding and for keepUnscaledSize, which can
    // push the right or bottom edge out by a pixel.
    return {rect.x - 1, rect.y - 1, rect.width + 2, rect.height + 2};
}

// Errs towards true: a rotated shape is tested by its bounding box, so true means only that
// something might be seen. An empty clip intersects nothing and gives false.
bool Painter::mayShow(const AffineTransform& world, const Rect& local) const {
    const SDL_Rect bounds = pixelBounds(world, local);
    const SDL_Rect area = clips_.empty()
                              ? SDL_Rect{0, 0, pixelWidth_, pixelHeight_}
                              : SDL_Rect{clips_.back().x, clips_.back().y, clips_.back().width, clips_.back().height};
    return SDL_HasIntersection(&bounds, &area) == SDL_TRUE;
}

// Tests geometry alone, leaving clips and transparency to the caller. A rotated shape gives false
// even if it is big enough to cover everything.
bool Painter::coversTarget(const AffineTransform& world, const Rect& local) const {
    if (!isAxisAligned(world)) return false;
    const PixelRect rect = toPixelRect(world, local);
    return rect.x <= 0 && rect.y <= 0 && rect.x + rect.width >= pixelWidth_ && rect.y + rect.height >= pixelHeight_;
}

void Painter::fillRect(const AffineTransform& world, const Rect& local, Color4B color) {
    if (color.a == 0) return;
    if (isAxisAligned(world)) {
        const PixelRect rect = toPixelRect(world, local);
        if (rect.width <= 0 || rect.height <= 0) return;
        const SDL_Rect sdlRect{rect.x, rect.y, rect.width, rect.height};
        if (color.a < 255 && (blendLargeFill(sdlRect, color) || blendFillsIntoCanvas({&sdlRect, 1}, color))) return;
        setDrawColor(color);
        SDL_RenderFillRect(renderer_, &sdlRect);
        return;
    }
    vertices_.clear();
    indices_.clear();
    addVertex(world, local.getMinX(), local.getMinY(), color, 0, 0);
    addVertex(world, local.getMaxX(), local.getMinY(), color, 0, 0);
    addVertex(world, local.getMaxX(), local.getMaxY(), color, 0, 0);
    addVertex(world, local.getMinX(), local.getMaxY(), color, 0, 0);
    indices_.insert(indices_.end(), {0, 1, 2, 0, 2, 3});
    drawGeometry(nullptr, color);
}

void Painter::fillRoundedRect(const AffineTransform& world, const Rect& local, float radius, Color4B color) {
    // Half the shorter side is the most two corners can share: a 100x20 rectangle asked for radius
    // 30 gets 10.
    const float limit = std::min(local.size.width, local.size.height) / 2;
    radius = std::min(radius, limit);
    if (radius <= 0.5f) {
        fillRect(world, local, color);
        return;
    }
    if (color.a == 0) return;
    if (isAxisAligned(world)) {
        // The smaller of the two axis scales keeps corners circular under uneven stretching:
        // radius 10 with scales 2 and 1.5 becomes 15 pixels.
        fillAlignedRoundedRect(toPixelRect(world, local),
                               radius * std::min(std::abs(world.a) * scaleX_, std::abs(world.d) * scaleY_), color);
        return;
    }
    vertices_.clear();
    indices_.clear();
    const float centreX = local.getMinX() + local.size.width / 2;
    const float centreY = local.getMinY() + local.size.height / 2;
    // The centre is vertex 0 and the hub of a triangle fan; the rim starts at index 1.
    addVertex(world, centreX, centreY, color, 0, 0);
    // Corners counter-clockwise from the bottom right, each a quarter circle.
    const struct {
        // Angles are in units of pi, so -0.5 points straight down and each corner turns by a
        // further 0.5. Step 4 of the first corner is at -0.25 pi, or -45 degrees.
        float x, y, startAngle;
    } corners[] = {
        {local.getMaxX() - radius, local.getMinY() + radius, -0.5f},
        {local.getMaxX() - radius, local.getMaxY() - radius, 0.0f},
        {local.getMinX() + radius, local.getMaxY() - radius, 0.5f},
        {local.getMinX() + radius, local.getMinY() + radius, 1.0f},
    };
    for (const auto& corner : corners) {
        // Both ends of the arc are included; the straight sides need no points of their own, being
        // the lines from one corner's last point to the next corner's first.
        for (int step = 0; step <= cornerSegments; ++step) {
            const float angle =
                (corner.startAngle + 0.5f * static_cast<float>(step) / cornerSegments) * std::numbers::pi_v<float>;
            addVertex(world, corner.x + radius * std::cos(angle), corner.y + radius * std::sin(angle), color, 0, 0);
        }
    }
    const int rim = static_cast<int>(vertices_.size()) - 1;
    // The modulo closes the fan: with 36 rim points, i = 36 gives 36 % 36 + 1 = 1, the first rim
    // point again.
    for (int i = 1; i <= rim; ++i)
        indices_.insert(indices_.end(), {0, i, i % rim + 1});
    drawGeometry(nullptr, color);
}

// Everything is drawn as rectangles on whole pixels: the band between the corners, and
// each corner row by row (the top and bottom rows of both corners in one rectangle), so
// the pieces meet without gaps or double-blended seams. Not as triangles: SDL's software
// renderer blends every translucent triangle through a temporary surface of its own.
void Painter::fillAlignedRoundedRect(const PixelRect& rect, float pixelRadius, Color4B color) {
    const int radius = std::clamp(static_cast<int>(std::lround(pixelRadius)), 0, std::min(rect.width, rect.height) / 2);
    if (rect.width <= 0 || rect.height <= 0) return;
    rows_.clear();
    const SDL_Rect band{rect.x, rect.y + radius, rect.width, rect.height - 2 * radius};
    if (color.a == 255 || !blendLargeFill(band, color)) rows_.push_back(band);
    const auto r = static_cast<float>(radius);
    // How far row `row` (0 at the rounded edge) of a corner starts inside the rectangle's side.
    const auto inset = [r](int row) {
        const float fromCentre = r - static_cast<float>(row) - 0.5f;
        return static_cast<int>(std::lround(r - std::sqrt(std::max(0.0f, r * r - fromCentre * fromCentre))));
    };
    for (int row = 0; row < radius;) {
        const int rowInset = inset(row);
        int rows = 1;
        while (row + rows < radius && inset(row + rows) == rowInset)
            ++rows;
        const int width = rect.width - 2 * rowInset;
        rows_.push_back({rect.x + rowInset, rect.y + row, width, rows});
        rows_.push_back({rect.x + rowInset, rect.y + rect.height - row - rows, width, rows});
        row += rows;
    }
    if (color.a < 255 && blendFillsIntoCanvas(rows_, color)) return;
    setDrawColor(color);
    // A few at a time: SDL copies more rectangles than that through the heap.
    constexpr std::size_t rectanglesPerCall = 4;
    for (std::size_t first = 0; first < rows_.size(); first += rectanglesPerCall) {
        const std::size_t count = std::min(rectanglesPerCall, rows_.size() - first);
        SDL_RenderFillRects(renderer_, rows_.data() + first, static_cast<int>(count));
    }
}

void Painter::drawTexture(SDL_Texture* texture, const AffineTransform& world, const Rect& local,
                          const TextureRegion& region, Color4B modulate) {
    if (!texture || modulate.a == 0) return;
    if (isAxisAligned(world)) {
        drawAlignedTexture(texture, world, local, region, modulate);
        return;
    }
    vertices_.clear();
    indices_.clear();
    // Local y points up while texture rows go down: the bottom edge samples the region's bottom.
    addVertex(world, local.getMinX(), local.getMinY(), modulate, region.left, region.bottom);
    addVertex(world, local.getMaxX(), local.getMinY(), modulate, region.right, region.bottom);
    addVertex(world, local.getMaxX(), local.getMaxY(), modulate, region.right, region.top);
    addVertex(world, local.getMinX(), local.getMaxY(), modulate, region.left, region.top);
    indices_.insert(indices_.end(), {0, 1, 2, 0, 2, 3});
    // The tint and opacity travel in the vertex colours, so the texture's own modulation is left
    // neutral.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    // A texture that does not blend would ignore its opacity. Blending is switched on for this one
    // draw and off again, so that later opaque draws still copy.
    const bool blendForOpacity = modulate.a < 255 && blendModeOf(texture) == SDL_BLENDMODE_NONE;
    if (blendForOpacity) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    drawGeometry(texture, modulate);
    if (blendForOpacity) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
}

void Painter::drawAlignedTexture(SDL_Texture* texture, const AffineTransform& world, const Rect& local,
                                 const TextureRegion& region, Color4B modulate) {
    PixelRect rect = toPixelRect(world, local);
    if (rect.width <= 0 || rect.height <= 0) return;
    int textureWidth = 0;
    int textureHeight = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
    const int sourceLeft = static_cast<int>(std::lround(region.left * textureWidth));
    const int sourceTop = static_cast<int>(std::lround(region.top * textureHeight));
    SDL_Rect source{sourceLeft, sourceTop, static_cast<int>(std::lround(region.right * textureWidth)) - sourceLeft,
                    static_cast<int>(std::lround(region.bottom * textureHeight)) - sourceTop};
    if (source.w <= 0 || source.h <= 0) return;
    keepUnscaledSize(world, local, source, rect);
    SDL_Rect destination{rect.x, rect.y, rect.width, rect.height};
    // A negative scale mirrors the picture.
    const int flip = (world.a < 0 ? SDL_FLIP_HORIZONTAL : 0) | (world.d < 0 ? SDL_FLIP_VERTICAL : 0);
    if (!clipToTarget(source, destination, flip)) return;
    // An opaque picture is copied, which would ignore its opacity: fading it blends.
    const SDL_BlendMode pictureMode = blendModeOf(texture);
    const SDL_BlendMode mode =
        modulate.a < 255 && pictureMode == SDL_BLENDMODE_NONE ? SDL_BLENDMODE_BLEND : pictureMode;
    const bool scaled = source.w != destination.w || source.h != destination.h;
    if (SDL_Texture* stretched =
            scaled ? stretchIntoScratch(texture, source, destination.w, destination.h, scratchIndex(mode, modulate))
                   : nullptr) {
        copy(stretched, {0, 0, destination.w, destination.h}, destination, flip, mode, modulate);
    } else {
        copy(texture, source, destination, flip, mode, modulate);
        SDL_SetTextureBlendMode(texture, pictureMode);
    }
}

namespace {

// One axis of clipToTarget: `start`/`length` of the destination, `sourceStart`/`sourceLength` of the picture.
bool clipAxis(int& start, int& length, int& sourceStart, int& sourceLength, int targetLength, bool mirrored) {
    const int visibleStart = std::max(start, 0);
    const int visibleEnd = std::min(start + length, targetLength);
    if (visibleStart >= visibleEnd) return false;
    // Up to twice the target the copy stays SDL's own, pixel for pixel as ever.
    if (length <= 2 * targetLength) return true;
    const double destinationLength = length;
    double from = (visibleStart - start) / destinationLength;
    double to = (visibleEnd - start) / destinationLength;
    if (mirrored) std::tie(from, to) = std::pair(1 - to, 1 - from);
    // Whole source pixels, and one more on each side for the filter to blend with.
    const int first = std::max(0, static_cast<int>(std::floor(from * sourceLength)) - 1);
    const int last = std::min(sourceLength, static_cast<int>(std::ceil(to * sourceLength)) + 1);
    double keptFrom = static_cast<double>(first) / sourceLength;
    double keptTo = static_cast<double>(last) / sourceLength;
    if (mirrored) std::tie(keptFrom, keptTo) = std::pair(1 - keptTo, 1 - keptFrom);
    // Past a scale where one picture pixel spans half the target, the kept part is squeezed
    // into half a target beyond each side: a blur of two or three pixels then, but a bounded one.
    const int reach = targetLength / 2;
    const int newStart = std::max(-reach, start + static_cast<int>(std::lround(keptFrom * destinationLength)));
    length =
        std::min(targetLength + reach, start + static_cast<int>(std::lround(keptTo * destinationLength))) - newStart;
    start = newStart;
    sourceStart += first;
    sourceLength = last - first;
    return length > 0 && sourceLength > 0;
}

} // namespace

// SDL's software renderer copies a scaled, tinted or blended picture through a temporary
// picture of the whole destination: a picture scaled far past the target (a layout's scale
// of 40) would take gigabytes for the few pixels that show. Past twice the target's size,
// only the part of the picture that can show reaches SDL.
bool Painter::clipToTarget(SDL_Rect& source, SDL_Rect& destination, int flip) const {
    return clipAxis(destination.x, destination.w, source.x, source.w, pixelWidth_, (flip & SDL_FLIP_HORIZONTAL) != 0) &&
           clipAxis(destination.y, destination.h, source.y, source.h, pixelHeight_, (flip & SDL_FLIP_VERTICAL) != 0);
}

void Painter::keepUnscaledSize(const AffineTransform& world, const Rect& local, const SDL_Rect& source,
                               PixelRect& rect) const {
    // A picture shown at its own size is copied pixel for pixel, wherever rounding put its edges.
    constexpr float tolerance = 0.01f;
    // Compares the exact size before rounding. A 32-pixel picture from -0.5 to 31.5 rounds to -1
    // and 32, which is 33 pixels and would force a stretch; the width is set back to 32 and the
    // left edge stays.
    const float width = std::abs(world.a * local.size.width * scaleX_);
    const float height = std::abs(world.d * local.size.height * scaleY_);
    if (std::abs(width - static_cast<float>(source.w)) < tolerance) rect.width = source.w;
    if (std::abs(height - static_cast<float>(source.h)) < tolerance) rect.height = source.h;
}

void Painter::copy(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& destination, int flip,
                   SDL_BlendMode mode, Color4B modulate) {
    // SDL copies an opaque picture that is not modulated byte for byte, which the painter does as well.
    const bool plainCopy = mode == SDL_BLENDMODE_NONE && modulate == Color4B{255, 255, 255, 255};
    if (flip == 0 && (mode == SDL_BLENDMODE_BLEND || plainCopy) &&
        blendIntoCanvas(texture, source, destination, mode, modulate)) {
        return;
    }
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetTextureColorMod(texture, modulate.r, modulate.g, modulate.b);
    SDL_SetTextureAlphaMod(texture, modulate.a);
    if (flip == 0) {
        SDL_RenderCopy(renderer_, texture, &source, &destination);
    } else {
        SDL_RenderCopyEx(renderer_, texture, &source, &destination, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    }
}

namespace {

/// Cuts one axis of a 1:1 copy as SDL's blit does: the source to the picture, then the destination to
/// the clip. False when nothing is left.
bool cutCopyAxis(int& sourceStart, int& start, int& length, int pictureLength, int clipStart, int clipLength) {
    if (sourceStart < 0) {
        length += sourceStart;
        start -= sourceStart;
        sourceStart = 0;
    }
    length = std::min(length, pictureLength - sourceStart);
    if (const int before = clipStart - start; before > 0) {
        length -= before;
        start += before;
        sourceStart += before;
    }
    if (const int after = start + length - clipStart - clipLength; after > 0) length -= after;
    return length > 0;
}

} // namespace

bool Painter::blendIntoCanvas(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& destination,
                              SDL_BlendMode mode, Color4B modulate) {
    SDL_Rect clip{0, 0, 0, 0};
    if (source.w != destination.w || source.h != destination.h || !canvasClip(clip)) return false;
    ConstPixelRows picture;
    int pictureWidth = 0;
    int pictureHeight = 0;
    if (!readTexturePixels(texture, picture) ||
        SDL_QueryTexture(texture, nullptr, nullptr, &pictureWidth, &pictureHeight) != 0) {
        return false;
    }
    if (clip.w <= 0 || clip.h <= 0) return true;
    SDL_Rect from = source;
    SDL_Rect to = destination;
    if (!cutCopyAxis(from.x, to.x, to.w, pictureWidth, clip.x, clip.w) ||
        !cutCopyAxis(from.y, to.y, to.h, pictureHeight, clip.y, clip.h)) {
        return true;
    }
    // What SDL was asked to draw before lies below.
    SDL_RenderFlush(renderer_);
    const auto* sourcePixels = reinterpret_cast<const std::uint32_t*>(
        reinterpret_cast<const unsigned char*>(picture.pixels) + static_cast<std::ptrdiff_t>(from.y) * picture.pitch +
        static_cast<std::ptrdiff_t>(from.x) * 4);
    auto* targetPixels = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(canvasSurface_->pixels) +
                                                          static_cast<std::ptrdiff_t>(to.y) * canvasSurface_->pitch +
                                                          static_cast<std::ptrdiff_t>(to.x) * 4);
    if (mode == SDL_BLENDMODE_NONE) {
        copyPixels({sourcePixels, picture.pitch}, {targetPixels, canvasSurface_->pitch}, to.w, to.h);
    } else {
        blendPixels({sourcePixels, picture.pitch}, {targetPixels, canvasSurface_->pitch}, to.w, to.h, modulate);
    }
    return true;
}

bool Painter::canvasClip(SDL_Rect& clip) const {
    if (!canvasSurface_ || SDL_GetRenderTarget(renderer_) != nullptr) return false;
    clip = {0, 0, canvasSurface_->w, canvasSurface_->h};
    if (!clips_.empty()) {
        const SDL_Rect limit{clips_.back().x, clips_.back().y, clips_.back().width, clips_.back().height};
        if (!SDL_IntersectRect(&limit, &clip, &clip)) clip = {0, 0, 0, 0};
    }
    return true;
}

namespace {

/// True when the corners' whole pixels make an axis-aligned rectangle, which SDL draws as a copy instead.
bool formsAlignedRectangle(const std::vector<SDL_Vertex>& vertices) {
    const auto distinct = [&vertices](auto coordinate) {
        int first = coordinate(vertices.front());
        int second = first;
        for (const SDL_Vertex& vertex : vertices) {
            const int value = coordinate(vertex);
            if (value == first || value == second) continue;
            if (second != first) return false;
            second = value;
        }
        return true;
    };
    return distinct([](const SDL_Vertex& v) { return static_cast<int>(v.position.x); }) &&
           distinct([](const SDL_Vertex& v) { return static_cast<int>(v.position.y); });
}

} // namespace

bool Painter::blendTrianglesIntoCanvas(SDL_Texture* texture) {
    SDL_Rect clip{0, 0, 0, 0};
    if (vertices_.empty() || !canvasClip(clip) || blendModeOf(texture) != SDL_BLENDMODE_BLEND ||
        formsAlignedRectangle(vertices_)) {
        return false;
    }
    TexturedPicture picture;
    if (!readTexturePixels(texture, picture.pixels) ||
        SDL_QueryTexture(texture, nullptr, nullptr, &picture.width, &picture.height) != 0) {
        return false;
    }
    if (clip.w <= 0 || clip.h <= 0) return true;
    SDL_RenderFlush(renderer_);
    const PixelRows target{static_cast<std::uint32_t*>(canvasSurface_->pixels), canvasSurface_->pitch};
    for (std::size_t corner = 0; corner + 2 < indices_.size(); corner += 3) {
        const SDL_Vertex* const triangle[3] = {&vertices_[indices_[corner]], &vertices_[indices_[corner + 1]],
                                               &vertices_[indices_[corner + 2]]};
        const SDL_Color color = triangle[0]->color;
        blendTriangle(picture, target, canvasSurface_->w, canvasSurface_->h, clip, triangle,
                      {color.r, color.g, color.b, color.a});
    }
    return true;
}

// The software renderer filters a scaled picture that it also tints or blends through
// temporary surfaces, made and freed on every copy. Stretching it first as a plain copy
// into a kept scratch target gives the same pixels, then the tinted blend is a 1:1 copy.
// The software renderer also allocates whenever a picture's copy mode changes, so each
// mode has its own scratch picture.
SDL_Texture* Painter::stretchIntoScratch(SDL_Texture* texture, const SDL_Rect& source, int width, int height,
                                         std::size_t scratchIndex) {
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(texture, &scaleMode);
    // Null tells the caller to copy directly: on other renderers, with nearest scaling, or when
    // the picture exceeds the scratch limit on either side.
    if (!software_ || scaleMode == SDL_ScaleModeNearest || width > maxScratchSide || height > maxScratchSide) {
        return nullptr;
    }
    Scratch& scratch = scratches_[scratchIndex];
    if (!ensureScratch(scratch, width, height)) return nullptr;
    // The current target is remembered because this runs in the middle of a frame and drawing has
    // to continue there.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, scratch.texture);
    // Clips are in the frame target's pixels and must not apply here; applyClip sets the top one
    // again once that target is back.
    SDL_RenderSetClipRect(renderer_, nullptr);
    const SDL_BlendMode pictureMode = blendModeOf(texture);
    // A plain copy overwrites whatever an earlier picture left in the scratch, alpha included.
    // Tint and opacity stay out of it, since they are applied when the scratch is copied.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const SDL_Rect stretched{0, 0, width, height};
    SDL_RenderCopy(renderer_, texture, &source, &stretched);
    SDL_SetTextureBlendMode(texture, pictureMode);
    SDL_SetRenderTarget(renderer_, target);
    applyClip();
    return scratch.texture;
}

// Gives 0 to 11: three groups of blend modes, each with four kinds of tint. Normal blending with
// white and a partial alpha is 1 * 4 + 0 + 1 = 5; modes other than none and blend share the last
// group.
std::size_t Painter::scratchIndex(SDL_BlendMode mode, Color4B modulate) {
    const std::size_t blend = mode == SDL_BLENDMODE_NONE ? 0 : mode == SDL_BLENDMODE_BLEND ? 1 : 2;
    const bool tinted = modulate.r != 255 || modulate.g != 255 || modulate.b != 255;
    return blend * 4 + (tinted ? 2 : 0) + (modulate.a != 255 ? 1 : 0);
}

bool Painter::ensureScratch(Scratch& scratch, int width, int height) {
    // A texture that is large enough on both sides is kept, whatever it holds.
    if (scratch.texture && width <= scratch.width && height <= scratch.height) return true;
    if (scratch.texture) SDL_DestroyTexture(scratch.texture);
    // Neither side shrinks: after 100x40, a request for 60x80 makes 100x80, so alternating shapes
    // soon stop recreating it. If creation fails the texture is null and the next call tries
    // again.
    scratch.width = std::max(width, scratch.width);
    scratch.height = std::max(height, scratch.height);
    scratch.texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, scratch.width, scratch.height);
    return scratch.texture != nullptr;
}

// The software renderer blends a translucent fill one pixel at a time through its
// generic path, but an opaque picture copied with an alpha has a fast path that does
// two pixels at once: large fills (a fade over the whole screen) are such a copy.
bool Painter::blendLargeFill(const SDL_Rect& rect, Color4B color) {
    constexpr int largeArea = 256 * 256;
    if (!software_ || rect.w * static_cast<long long>(rect.h) < largeArea) return false;
    if (SDL_Rect clip{0, 0, 0, 0}; canvasClip(clip)) {
        // Into the canvas the painter blends it itself, to the same pixels as that copy.
        SDL_Rect blended{0, 0, 0, 0};
        if (!SDL_IntersectRect(&rect, &clip, &blended)) return true;
        SDL_RenderFlush(renderer_);
        auto* pixels = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(canvasSurface_->pixels) +
                                                        static_cast<std::ptrdiff_t>(blended.y) * canvasSurface_->pitch +
                                                        static_cast<std::ptrdiff_t>(blended.x) * 4);
        blendFill({pixels, canvasSurface_->pitch}, blended.w, blended.h, color);
        return true;
    }
    // A fill scaled far past the target keeps its fill picture to the part of the target it covers.
    SDL_Rect drawn = rect;
    if (rect.w > 2 * pixelWidth_ || rect.h > 2 * pixelHeight_) {
        const SDL_Rect target{0, 0, pixelWidth_, pixelHeight_};
        if (!SDL_IntersectRect(&rect, &target, &drawn)) return true;
    }
    if (!ensureFillPicture(drawn.x + drawn.w, drawn.y + drawn.h, color)) return false;
    SDL_SetTextureAlphaMod(fill_.texture, color.a);
    SDL_RenderCopy(renderer_, fill_.texture, &drawn, &drawn);
    return true;
}

// SDL's software renderer blends a translucent fill of a few rectangles one pixel at a time with
// divisions; into the canvas the painter does it itself, to the same pixels.
bool Painter::blendFillsIntoCanvas(std::span<const SDL_Rect> rects, Color4B color) {
    SDL_Rect clip{0, 0, 0, 0};
    if (!software_ || !canvasClip(clip)) return false;
    // What SDL was asked to draw before lies below.
    SDL_RenderFlush(renderer_);
    for (const SDL_Rect& rect : rects) {
        // SDL fills an empty rectangle (a pill's band between its corners) as one pixel wide or high.
        const SDL_Rect filled{rect.x, rect.y, std::max(rect.w, 1), std::max(rect.h, 1)};
        SDL_Rect blended{0, 0, 0, 0};
        if (!SDL_IntersectRect(&filled, &clip, &blended)) continue;
        auto* pixels = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(canvasSurface_->pixels) +
                                                        static_cast<std::ptrdiff_t>(blended.y) * canvasSurface_->pitch +
                                                        static_cast<std::ptrdiff_t>(blended.x) * 4);
        blendFilledRect({pixels, canvasSurface_->pitch}, blended.w, blended.h, color);
    }
    return true;
}

bool Painter::ensureFillPicture(int width, int height, Color4B color) {
    // Alpha is left out: a fade that changes only its opacity reuses the picture and just sets
    // another alpha on the copy.
    const bool recolour =
        !fill_.texture || color.r != fillColor_.r || color.g != fillColor_.g || color.b != fillColor_.b;
    if (!fill_.texture || width > fill_.width || height > fill_.height) {
        if (fill_.texture) SDL_DestroyTexture(fill_.texture);
        fill_.width = std::max(width, fill_.width);
        fill_.height = std::max(height, fill_.height);
        // No alpha channel: the copy's alpha is its whole alpha, which picks the fast blend.
        fill_.texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, fill_.width, fill_.height);
        if (!fill_.texture) return false;
        SDL_SetTextureBlendMode(fill_.texture, SDL_BLENDMODE_BLEND);
    } else if (!recolour) {
        // A newly created texture never gets here, since its contents are undefined until it has
        // been painted.
        return true;
    }
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    // Switches target in the same way as stretchIntoScratch: the clip is lifted for the clear,
    // then target and clip are restored in that order, as the clip acts on the current target.
    SDL_SetRenderTarget(renderer_, fill_.texture);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, target);
    applyClip();
    fillColor_ = color;
    return true;
}

void Painter::pushClip(const AffineTransform& world, const Rect& local) {
    // Clipping is by the axis-aligned bounds; scroll views are never rotated in the game.
    const Rect bounds = world.applyToRect(local);
    PixelRect rect = toPixelRect(AffineTransform::identity(), bounds);
    if (!clips_.empty()) {
        const PixelRect& outer = clips_.back();
        const int left = std::max(rect.x, outer.x);
        const int top = std::max(rect.y, outer.y);
        const int right = std::min(rect.x + rect.width, outer.x + outer.width);
        const int bottom = std::min(rect.y + rect.height, outer.y + outer.height);
        // Disjoint clips end up with size 0 instead of a negative one: 0 to 100 against 150 to 200
        // gives left 150, right 100 and width 0.
        rect = {left, top, std::max(0, right - left), std::max(0, bottom - top)};
    }
    // Pushed even when empty, so that every pushClip has an entry for its popClip to remove.
    clips_.push_back(rect);
    applyClip();
}

void Painter::popClip() {
    // Each pop must match a push: one too many would remove the area set by limitTo. On an empty
    // stack it does nothing.
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void Painter::applyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const PixelRect& clip = clips_.back();
    // SDL treats an empty clip rectangle as "no clipping"; one pixel outside the target clips everything.
    const SDL_Rect rect =
        clip.width > 0 && clip.height > 0 ? SDL_Rect{clip.x, clip.y, clip.width, clip.height} : SDL_Rect{-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_, &rect);
}

// Indices refer to vertices by the order of these calls, so callers clear both buffers before
// starting a shape.
void Painter::addVertex(const AffineTransform& world, float x, float y, Color4B color, float u, float v) {
    SDL_Vertex vertex{};
    toPixels(world, x, y, vertex.position.x, vertex.position.y);
    vertex.color = toSdl(color);
    vertex.tex_coord = {u, v};
    vertices_.push_back(vertex);
}

void Painter::setDrawColor(Color4B color) {
    // Opaque fills replace what is below: the software renderer's fastest path.
    SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
}

void Painter::drawGeometry(SDL_Texture* texture, Color4B color) {
    if (!texture) setDrawColor(color);
    if (reachesFarPastTarget()) clipGeometryToTarget();
    if (texture && blendTrianglesIntoCanvas(texture)) return;
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
}

bool Painter::reachesFarPastTarget() const {
    const auto width = static_cast<float>(pixelWidth_);
    const auto height = static_cast<float>(pixelHeight_);
    return std::any_of(vertices_.begin(), vertices_.end(), [&](const SDL_Vertex& vertex) {
        return vertex.position.x < -width || vertex.position.x > 2 * width || vertex.position.y < -height ||
               vertex.position.y > 2 * height;
    });
}

namespace {

SDL_Vertex between(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
    const auto mix = [t](float from, float to) { return from + (to - from) * t; };
    const auto mixByte = [t](Uint8 from, Uint8 to) {
        return static_cast<Uint8>(std::lround(static_cast<float>(from) + (static_cast<float>(to) - from) * t));
    };
    return {{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)},
            {mixByte(a.color.r, b.color.r), mixByte(a.color.g, b.color.g), mixByte(a.color.b, b.color.b),
             mixByte(a.color.a, b.color.a)},
            {mix(a.tex_coord.x, b.tex_coord.x), mix(a.tex_coord.y, b.tex_coord.y)}};
}

/// Keeps the part of the convex `polygon` where `inside` (a signed distance) is not negative.
void clipPolygon(std::vector<SDL_Vertex>& polygon, std::vector<SDL_Vertex>& kept,
                 const std::function<float(const SDL_Vertex&)>& inside) {
    kept.clear();
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const SDL_Vertex& current = polygon[i];
        const SDL_Vertex& next = polygon[(i + 1) % polygon.size()];
        const float here = inside(current);
        const float there = inside(next);
        if (here >= 0) kept.push_back(current);
        if ((here >= 0) != (there >= 0)) kept.push_back(between(current, next, here / (here - there)));
    }
    polygon.swap(kept);
}

} // namespace

// SDL's software renderer draws nothing of a triangle whose corners lie far
// outside the target (its fixed-point area overflows): a rotated picture at a
// huge scale is cut to the target first, each triangle into a small fan. The
// renderer interpolates colours and picture coordinates linearly, so the cut
// pieces show the same pixels.
void Painter::clipGeometryToTarget() {
    const float margin = 1;
    const float right = static_cast<float>(pixelWidth_) + margin;
    const float bottom = static_cast<float>(pixelHeight_) + margin;
    clippedVertices_.clear();
    clippedIndices_.clear();
    for (std::size_t corner = 0; corner + 2 < indices_.size(); corner += 3) {
        polygon_.assign(
            {vertices_[indices_[corner]], vertices_[indices_[corner + 1]], vertices_[indices_[corner + 2]]});
        clipPolygon(polygon_, kept_, [margin](const SDL_Vertex& v) { return v.position.x + margin; });
        clipPolygon(polygon_, kept_, [right](const SDL_Vertex& v) { return right - v.position.x; });
        clipPolygon(polygon_, kept_, [margin](const SDL_Vertex& v) { return v.position.y + margin; });
        clipPolygon(polygon_, kept_, [bottom](const SDL_Vertex& v) { return bottom - v.position.y; });
        const int first = static_cast<int>(clippedVertices_.size());
        clippedVertices_.insert(clippedVertices_.end(), polygon_.begin(), polygon_.end());
        for (int i = 1; i + 1 < static_cast<int>(polygon_.size()); ++i)
            clippedIndices_.insert(clippedIndices_.end(), {first, first + i, first + i + 1});
    }
    vertices_.swap(clippedVertices_);
    indices_.swap(clippedIndices_);
}

} // namespace engine
