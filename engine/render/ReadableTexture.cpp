/*
 * Makes textures and later tells from a texture's own access and format whether its pixels can be
 * read, so callers need no separate record of how it was made.
 */
#include "engine/render/ReadableTexture.h"

#include <SDL.h>

namespace engine {

SDL_Texture* createReadableTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_RendererInfo info{};
    const bool software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // A surface in another format also goes through SDL's conversion, and the static texture that
    // results is refused by readTexturePixels.
    if (!software || surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        return SDL_CreateTextureFromSurface(renderer, surface);
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
    if (!texture) return nullptr;
    if (SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    // SDL creates a blank texture with blending off, so without this its transparent pixels would
    // overwrite the destination.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

bool readTexturePixels(SDL_Texture* texture, ConstPixelRows& pixels) {
    Uint32 format = 0;
    int access = 0;
    if (SDL_QueryTexture(texture, &format, &access, nullptr, nullptr) != 0 || access != SDL_TEXTUREACCESS_STREAMING ||
        format != SDL_PIXELFORMAT_ARGB8888) {
        return false;
    }
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &locked, &pitch) != 0) return false;
    // The software renderer's lock hands out its own pixels and its unlock copies nothing.
    SDL_UnlockTexture(texture);
    // The pointer leads into the texture's own memory, so it must not outlive the texture.
    pixels = {static_cast<const std::uint32_t*>(locked), pitch};
    return true;
}

} // namespace engine
