#pragma once
// Textures of one SDL renderer by resource name (PNG or JPEG through
// SDL2_image, found through FileUtils' search paths). A texture is decoded
// and uploaded once and kept, so steady frames never touch the disk or
// re-upload. A missing or unreadable picture is reported once and then reads
// as null.
//
// Memory budget. The cache counts the pixel memory of its textures (4 bytes a
// pixel). At the end of each frame (trim()), while the count is over the
// budget, the texture used longest ago goes; a texture the screen on show has
// used never goes (a screen draws some of its pictures only now and then: a
// fever's effect, a bubble's frames, and reloading them would stall it), so
// the budget may be exceeded by what one screen shows. A texture that went is
// loaded again when it is next used. The stills and backgrounds of a long
// story, and the pictures of screens left, so do not pile up. A picture larger
// than the picture limits (4096 on a side, 64 MiB of pixels) is never decoded.
//
// Copy kinds. A picture of up to kLargestCopiedPixels drawn in more than one kind
// of copy (CopyKind.h) gets a texture per kind, decoded again from its file (the
// same pixels), counted and evicted with it; larger ones keep one texture.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/base/Geometry.h"
#include "engine/render/CopyKind.h"
#include "engine/render/PictureLimits.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    /// Sized for a phone's share of video memory: one screen's pictures and a few of the last screen's.
    static constexpr std::size_t defaultMemoryBudget = std::size_t{32} << 20;

    /// The texture for `name`, loaded on first use; null when it cannot be read. Owned by the
    /// cache; valid until the end of the frame after the last use (see trim()).
    SDL_Texture* get(std::string_view name);
    /// The texture for `name` to be copied with `copyKind` (CopyKind.h): the same pixels as get()'s.
    SDL_Texture* getForCopy(std::string_view name, unsigned copyKind);
    /// Pixel size of the texture for `name`; zero when it cannot be read.
    Size getSize(std::string_view name);
    /// How many pictures were decoded and uploaded so far (a steady frame adds none).
    int getUploadCount() const { return uploadCount_; }
    void clear();

    /// Bytes of texture memory the cache may keep beyond what the current frame uses.
    void setMemoryBudget(std::size_t bytes) { budget_ = bytes; }
    std::size_t getMemoryBudget() const { return budget_; }
    /// Bytes of texture memory held now.
    std::size_t getMemoryUsed() const { return used_; }
    /// Starts a frame: uses from now on are this frame's.
    void beginFrame() { ++frame_; }
    /// Another screen comes on show with the frame begun: the pictures it uses from now on are its own.
    void beginScreen() { screenBeganFrame_ = frame_; }
    /// Frees the textures used longest ago, none the screen on show has used, until the memory used fits
    /// the budget.
    void trim();
    /// The largest pictures loaded; larger ones read as null (see PictureLimits.h).
    void setPictureLimits(const PictureLimits& limits) { pictureLimits_ = limits; }
    /// How many textures were freed to keep within the budget so far.
    int getEvictionCount() const { return evictionCount_; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    struct Entry {
        SDL_Texture* texture = nullptr;
        /// The picture's pixel memory, and that of its textures for other copy kinds with it.
        std::size_t pictureBytes = 0;
        std::size_t bytes = 0;
        std::uint64_t lastUsedFrame = 0;
        /// The kind `texture` is copied with, once drawn; the textures of the other kinds drawn.
        int textureKind = -1;
        std::array<SDL_Texture*, kCopyKinds> kinds{};
    };

    /// Pictures up to this many pixels get a texture per copy kind.
    static constexpr std::size_t kLargestCopiedPixels = 512 * 512;

    SDL_Texture* load(std::string_view name);
    static void destroy(Entry& entry);

    SDL_Renderer* renderer_;
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> textures_;
    int uploadCount_ = 0;
    int evictionCount_ = 0;
    std::size_t budget_ = defaultMemoryBudget;
    PictureLimits pictureLimits_;
    std::size_t used_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t screenBeganFrame_ = 0;
};

} // namespace engine
