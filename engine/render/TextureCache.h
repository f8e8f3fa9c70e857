#pragma once
// Textures of one SDL renderer by resource name (PNG or JPEG through
// SDL2_image, found through FileUtils' search paths). A texture is decoded
// and uploaded once and kept until `clear()` or the cache's end, so steady
// frames never touch the disk or re-upload. A missing or unreadable picture
// is reported once and then reads as null.

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/base/Geometry.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// The texture for `name`, loaded on first use; null when it cannot be read. Owned by the cache.
    SDL_Texture* get(std::string_view name);
    /// Pixel size of the texture for `name`; zero when it cannot be read.
    Size getSize(std::string_view name);
    /// How many pictures were decoded and uploaded so far (a steady frame adds none).
    int getUploadCount() const { return uploadCount_; }
    void clear();

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    SDL_Texture* load(std::string_view name);

    SDL_Renderer* renderer_;
    std::unordered_map<std::string, SDL_Texture*, Hash, std::equal_to<>> textures_;
    int uploadCount_ = 0;
};

} // namespace engine
