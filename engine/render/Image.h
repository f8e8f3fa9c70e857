#pragma once
// A picture in memory: 32-bit ARGB pixels (SDL_PIXELFORMAT_ARGB8888), the
// format every render target of the engine reads back, so images from a
// window and from a headless run compare byte for byte. Moves, never copies
// implicitly.

#include <string>

#include "engine/base/Geometry.h"

struct SDL_Surface;

namespace engine {

class Image {
public:
    Image() = default;
    /// A transparent black image; empty when either side is not positive.
    Image(int width, int height);
    /// Takes ownership of `surface`, converting it to ARGB8888 when needed.
    explicit Image(SDL_Surface* surface);
    ~Image();
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    /// Reads a PNG or JPEG file (full path). Empty, with one log line, when it cannot.
    static Image load(const std::string& fullPath);

    /// Writes a PNG with alpha to `fullPath` on the calling thread: a temporary
    /// file beside it, flushed to disk, then renamed into place, so a reader
    /// never sees half a picture. Creates missing folders. False, with one log
    /// line, when it cannot.
    bool savePng(const std::string& fullPath) const;

    bool isEmpty() const { return surface_ == nullptr; }
    int getWidth() const;
    int getHeight() const;
    /// Bytes per row of `getPixels()`.
    int getPitch() const;
    /// Rows from the top, pixels as 0xAARRGGBB words. Null when empty.
    const void* getPixels() const;
    void* getPixels();
    /// The pixel at (x, y), origin at the top left; transparent black outside the image.
    Color4B getPixel(int x, int y) const;

    /// The largest difference of any channel of any pixel; -1 when the sizes differ.
    int maxChannelDifference(const Image& other) const;
    /// How many pixels differ by more than `tolerance` in some channel (all of them when the sizes differ).
    long countPixelsBeyond(const Image& other, int tolerance) const;

    /// The surface, for the renderer; owned by this image.
    SDL_Surface* getSurface() const { return surface_; }

private:
    SDL_Surface* surface_ = nullptr;
};

} // namespace engine
