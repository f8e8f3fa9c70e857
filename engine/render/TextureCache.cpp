#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

/// `surface` is ARGB8888.
bool isOpaque(const SDL_Surface* surface) {
    for (int y = 0; y < surface->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            if ((row[x] >> 24) != 0xff) return false;
        }
    }
    return true;
}

} // namespace

TextureCache::~TextureCache() { clear(); }

SDL_Texture* TextureCache::get(std::string_view name) {
    if (name.empty()) return nullptr;
    if (auto found = textures_.find(name); found != textures_.end()) return found->second;
    SDL_Texture* texture = load(name);
    textures_.emplace(std::string(name), texture);
    return texture;
}

Size TextureCache::getSize(std::string_view name) {
    SDL_Texture* texture = get(name);
    int width = 0;
    int height = 0;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

void TextureCache::clear() {
    for (auto& [name, texture] : textures_) {
        if (texture) SDL_DestroyTexture(texture);
    }
    textures_.clear();
}

SDL_Texture* TextureCache::load(std::string_view name) {
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(name);
    if (fullPath.empty()) {
        logError("texture: picture not found: " + std::string(name));
        return nullptr;
    }
    SDL_Surface* surface = IMG_Load(fullPath.c_str());
    if (!surface) {
        logError("texture: cannot read " + fullPath + ": " + IMG_GetError());
        return nullptr;
    }
    // Pictures take the canvas' own pixel format, so the software renderer copies and blends
    // them on its fast paths instead of converting every pixel of every frame.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        surface = converted;
        if (!surface) {
            logError("texture: cannot convert " + fullPath + ": " + SDL_GetError());
            return nullptr;
        }
    }
    const bool opaque = isOpaque(surface);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!texture) {
        logError("texture: cannot upload " + fullPath + ": " + SDL_GetError());
        return nullptr;
    }
    // Opaque pictures (backgrounds) are copied, not blended: much cheaper for the software renderer.
    // The painter blends them when they are drawn with less than full opacity.
    SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    ++uploadCount_;
    return texture;
}

} // namespace engine
