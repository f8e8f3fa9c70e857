/*
 * Draws a node subtree into a temporary SDL target texture and copies the pixels back into the
 * caller's image, or hands a captured image to the save queue. A capture clears the target, lets
 * the scene renderer paint, reads back, converts to straight alpha and raises the image's
 * revision, which SceneRenderer::drawImage compares to decide on a new upload. The texture lives
 * for one call, and the earlier render target is put back before it is destroyed.
 */
#include "engine/render/SceneCapture.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"

namespace engine {
namespace {

// Blending onto a transparent target leaves colours multiplied by their coverage
// (a half-transparent white reads back as grey at alpha 128). The image keeps straight
// alpha, as PNG files and textures expect, so those colours are divided back out.
void unpremultiply(RgbaImage& image) {
    for (std::size_t offset = 0; offset + 3 < image.pixels.size(); offset += 4) {
        const unsigned alpha = image.pixels[offset + 3];
        if (alpha == 0 || alpha == 255) continue;
        for (std::size_t channel = 0; channel < 3; ++channel) {
            // Adding alpha / 2 rounds to the nearest value: at alpha 128 a stored 64 gives (16320
            // + 64) / 128 = 128. A stored 129 gives 257, which would wrap to 1 in a byte without
            // the cap.
            const unsigned value = (image.pixels[offset + channel] * 255u + alpha / 2) / alpha;
            image.pixels[offset + channel] = static_cast<std::uint8_t>(std::min(value, 255u));
        }
    }
}

} // namespace

bool SceneCapture::renderNode(Node& root, RgbaImage& target) {
    if (target.width <= 0 || target.height <= 0) {
        logError("render texture: nothing to capture into an image of no size");
        return false;
    }
    SDL_Renderer* sdl = renderer_.getDevice().getRenderer();
    SDL_Texture* texture =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, target.width, target.height);
    if (!texture) {
        logError(std::string("render texture: cannot create the capture target: ") + SDL_GetError());
        return false;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(sdl);
    SDL_SetRenderTarget(sdl, texture);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    // Zero alpha keeps the pixels that no node covers transparent in the image.
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderClear(sdl);
    renderer_.drawInto(root, Size{static_cast<float>(target.width), static_cast<float>(target.height)}, target.width,
                       target.height);
    target.pixels.resize(static_cast<std::size_t>(target.width) * static_cast<std::size_t>(target.height) * 4);
    const bool read =
        SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, target.pixels.data(), target.width * 4) == 0;
    if (!read) logError(std::string("render texture: cannot read the capture: ") + SDL_GetError());
    if (read) unpremultiply(target);
    SDL_SetRenderTarget(sdl, previous);
    SDL_DestroyTexture(texture);
    // Raised after a failed read too, because the resize above may already have changed the
    // buffer.
    ++target.revision;
    return read;
}

bool SceneCapture::startSavingPng(RgbaImage image, std::string fullPath, std::function<void(bool saved)> finished) {
    // A refusal here returns false without calling `finished`. A 100 x 50 image needs at least
    // 20000 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        logError("render texture: no captured image to save to " + fullPath);
        return false;
    }
    return saves_.enqueue(std::move(image), std::move(fullPath), std::move(finished));
}

} // namespace engine
