#include "engine/render/TextureCache.h"

#include <SDL.h>

#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/PictureLimits.h"
#include "engine/render/ReadableTexture.h"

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

/// Gives fully transparent pixels the colour of their visible neighbours (keeping them
/// transparent). Filtering a scaled picture mixes neighbouring pixels, and the black of
/// transparent pixels would otherwise show as a dark fringe around every shape.
void bleedIntoTransparentPixels(SDL_Surface* surface) {
    const int width = surface->w;
    const int height = surface->h;
    const int stride = surface->pitch / 4;
    auto* pixels = static_cast<Uint32*>(surface->pixels);
    std::vector<Uint32> source(pixels, pixels + static_cast<std::ptrdiff_t>(stride) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((source[y * stride + x] >> 24) != 0) continue;
            Uint32 red = 0, green = 0, blue = 0, count = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const Uint32 neighbour = source[ny * stride + nx];
                    if ((neighbour >> 24) == 0) continue;
                    red += (neighbour >> 16) & 0xff;
                    green += (neighbour >> 8) & 0xff;
                    blue += neighbour & 0xff;
                    ++count;
                }
            }
            if (count > 0) pixels[y * stride + x] = (red / count) << 16 | (green / count) << 8 | (blue / count);
        }
    }
}

} // namespace

TextureCache::~TextureCache() { clear(); }

SDL_Texture* TextureCache::get(std::string_view name) {
    if (name.empty()) return nullptr;
    if (auto found = textures_.find(name); found != textures_.end()) {
        found->second.lastUsedFrame = frame_;
        return found->second.texture;
    }
    Entry entry;
    entry.texture = load(name);
    entry.lastUsedFrame = frame_;
    if (entry.texture) {
        int width = 0;
        int height = 0;
        SDL_QueryTexture(entry.texture, nullptr, nullptr, &width, &height);
        entry.pictureBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        entry.bytes = entry.pictureBytes;
        used_ += entry.bytes;
    }
    textures_.emplace(std::string(name), entry);
    return entry.texture;
}

SDL_Texture* TextureCache::getForCopy(std::string_view name, unsigned copyKind) {
    SDL_Texture* texture = get(name);
    if (!texture || copyKind >= kCopyKinds) return texture;
    Entry& entry = textures_.find(name)->second;
    if (entry.textureKind < 0) entry.textureKind = static_cast<int>(copyKind);
    if (entry.textureKind == static_cast<int>(copyKind) || entry.pictureBytes > kLargestCopiedPixels * 4) {
        return texture;
    }
    SDL_Texture*& kind = entry.kinds[copyKind];
    if (!kind) {
        // A picture read once reads again; should it not, the one texture serves every kind.
        kind = load(name);
        if (!kind) {
            entry.textureKind = static_cast<int>(copyKind);
            return texture;
        }
        entry.bytes += entry.pictureBytes;
        used_ += entry.pictureBytes;
    }
    return kind;
}

void TextureCache::destroy(Entry& entry) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    for (SDL_Texture* kind : entry.kinds)
        if (kind) SDL_DestroyTexture(kind);
}

void TextureCache::trim() {
    while (used_ > budget_) {
        auto oldest = textures_.end();
        for (auto entry = textures_.begin(); entry != textures_.end(); ++entry) {
            if (!entry->second.texture || entry->second.lastUsedFrame >= screenBeganFrame_) continue;
            if (oldest == textures_.end() || entry->second.lastUsedFrame < oldest->second.lastUsedFrame) oldest = entry;
        }
        if (oldest == textures_.end()) return;
        destroy(oldest->second);
        used_ -= oldest->second.bytes;
        textures_.erase(oldest);
        ++evictionCount_;
    }
}

Size TextureCache::getSize(std::string_view name) {
    SDL_Texture* texture = get(name);
    int width = 0;
    int height = 0;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

void TextureCache::clear() {
    for (auto& [name, entry] : textures_)
        destroy(entry);
    textures_.clear();
    used_ = 0;
}

SDL_Texture* TextureCache::load(std::string_view name) {
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(name);
    if (fullPath.empty()) {
        logError("texture: picture not found: " + std::string(name));
        return nullptr;
    }
    SDL_Surface* surface = loadPictureWithinLimits(fullPath, pictureLimits_, "texture");
    if (!surface) return nullptr;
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
    if (!opaque) bleedIntoTransparentPixels(surface);
    SDL_Texture* texture = createReadableTexture(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!texture) {
        logError("texture: cannot upload " + fullPath + ": " + SDL_GetError());
        return nullptr;
    }
    // Opaque pictures (backgrounds) are copied, not blended: much cheaper for the software renderer.
    // The painter blends them when they are drawn with less than full opacity.
    SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    // Scaled pictures (bubbles popping, the shrunken screenshot) are filtered, not blocky.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    ++uploadCount_;
    return texture;
}

} // namespace engine
