#pragma once
// A frame's drawing as data: what the nodes asked the renderer to draw, in
// order, with the textures already looked up. A renderer records a frame's
// list from the node tree, compares it with the list of the picture on screen
// (equal lists with unchanged texture contents give the same pixels, so that
// frame needs neither drawing nor presenting) and then paints it. The list
// keeps its storage from frame to frame: steady frames do not allocate.

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/AffineTransform.h"
#include "engine/scene/DrawContext.h"

struct SDL_Texture;

namespace engine {

struct DrawCommand {
    enum class Kind : std::uint8_t { Fill, RoundedFill, Picture, PushClip, PopClip };

    Kind kind = Kind::Fill;
    PictureBlend blend = PictureBlend::AsLoaded;
    /// Fill colour, or the picture's modulation.
    Color4B color;
    float radius = 0;
    SDL_Texture* texture = nullptr;
    AffineTransform world;
    Rect local;
    TextureRegion region;

    bool operator==(const DrawCommand& other) const;
};

class DrawList {
public:
    void clear() { commands_.clear(); }
    void fill(const AffineTransform& world, const Rect& local, Color4B color);
    void roundedFill(const AffineTransform& world, const Rect& local, float radius, Color4B color);
    void picture(SDL_Texture* texture, const AffineTransform& world, const Rect& local, const TextureRegion& region,
                 Color4B modulate, PictureBlend blend);
    void pushClip(const AffineTransform& world, const Rect& local);
    void popClip();

    const std::vector<DrawCommand>& getCommands() const { return commands_; }
    bool operator==(const DrawList& other) const { return commands_ == other.commands_; }

private:
    std::vector<DrawCommand> commands_;
};

} // namespace engine
