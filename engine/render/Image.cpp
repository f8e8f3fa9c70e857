/*
 * Wraps one SDL surface that is either null, meaning an empty picture, or in ARGB8888. The
 * constructors establish that format, which lets the pixel reads and both comparisons treat memory
 * as 32-bit words without looking at the format again. Loading, saving and the size getters all go
 * through the same pointer, and each treats null as a picture of size 0 by 0.
 */
#include "engine/render/Image.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/PictureLimits.h"
#include "engine/render/PngEncoder.h"

namespace engine {
namespace {

constexpr Uint32 imageFormat = SDL_PIXELFORMAT_ARGB8888;

// Consumes the surface: it comes back unchanged when the format already matches, otherwise it is
// freed and a converted one returned. A failed conversion gives null, so the Image built from it
// is empty.
SDL_Surface* toImageFormat(SDL_Surface* surface) {
    if (!surface || surface->format->format == imageFormat) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, imageFormat, 0);
    SDL_FreeSurface(surface);
    return converted;
}

// Steps down by pitch, which counts bytes, because SDL may pad rows beyond width times 4. Nothing
// is checked here: the caller must pass a surface that is not null and a point inside it.
std::uint32_t pixelAt(const SDL_Surface* surface, int x, int y) {
    const auto* row =
        static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

// Compares byte by byte and keeps the largest gap: 0xff102030 against 0xff182033 differs by 3, 0,
// 8 and 0, giving 8. The casts to int let a difference go negative before abs.
int channelDifference(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        largest =
            std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
    }
    return largest;
}

} // namespace

Image::Image(int width, int height) {
    if (width <= 0 || height <= 0) return;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, imageFormat);
    if (!surface_) logError(std::string("image: cannot create a picture: ") + SDL_GetError());
}

Image::Image(SDL_Surface* surface) : surface_(toImageFormat(surface)) {}

Image::~Image() {
    if (surface_) SDL_FreeSurface(surface_);
}

// Leaves the source empty, so only one of the two destructors frees the surface.
Image::Image(Image&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

Image& Image::operator=(Image&& other) noexcept {
    // Without this check a self-move would free the surface and then keep the dangling pointer.
    if (this != &other) {
        if (surface_) SDL_FreeSurface(surface_);
        surface_ = std::exchange(other.surface_, nullptr);
    }
    return *this;
}

Image Image::load(const std::string& fullPath) {
    SDL_Surface* surface = loadPictureWithinLimits(fullPath, PictureLimits{}, "image");
    return surface ? Image(surface) : Image();
}

bool Image::savePng(const std::string& fullPath) const {
    if (!surface_) {
        logError("image: nothing to save to " + fullPath);
        return false;
    }
    const std::string png =
        encodePng(surface_->pixels, surface_->w, surface_->h, surface_->pitch, PixelOrder::ArgbWords);
    if (png.empty()) {
        logError("image: cannot encode the picture for " + fullPath);
        return false;
    }
    return FileUtils::getInstance().writeFileAtomically(fullPath, png);
}

int Image::getWidth() const { return surface_ ? surface_->w : 0; }
int Image::getHeight() const { return surface_ ? surface_->h : 0; }
int Image::getPitch() const { return surface_ ? surface_->pitch : 0; }
const void* Image::getPixels() const { return surface_ ? surface_->pixels : nullptr; }
void* Image::getPixels() { return surface_ ? surface_->pixels : nullptr; }

Color4B Image::getPixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    const std::uint32_t pixel = pixelAt(surface_, x, y);
    // Each cast keeps the low eight bits: 0x80ff4020 gives r 255, g 64, b 32, a 128.
    return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
            static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 24)};
}

int Image::maxChannelDifference(const Image& other) const {
    // Two empty images both measure 0 by 0 and pass, but the loops then never run, so the null
    // surfaces are not read and the result is 0.
    if (getWidth() != other.getWidth() || getHeight() != other.getHeight()) return -1;
    int largest = 0;
    for (int y = 0; y < getHeight(); ++y) {
        for (int x = 0; x < getWidth(); ++x) {
            largest = std::max(largest, channelDifference(pixelAt(surface_, x, y), pixelAt(other.surface_, x, y)));
        }
    }
    return largest;
}

long Image::countPixelsBeyond(const Image& other, int tolerance) const {
    if (getWidth() != other.getWidth() || getHeight() != other.getHeight()) {
        // Counts the larger area: 4 by 4 against 2 by 10 gives 20.
        return std::max(static_cast<long>(getWidth()) * getHeight(),
                        static_cast<long>(other.getWidth()) * other.getHeight());
    }
    long count = 0;
    for (int y = 0; y < getHeight(); ++y) {
        for (int x = 0; x < getWidth(); ++x) {
            if (channelDifference(pixelAt(surface_, x, y), pixelAt(other.surface_, x, y)) > tolerance) ++count;
        }
    }
    return count;
}

} // namespace engine
