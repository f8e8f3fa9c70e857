#pragma once
// Draws a node tree with SDL: what a scene looks like on screen.
//
// The walk follows the node tree's drawing order (children below z 0, the
// node, the other children), skips invisible subtrees, and clips the children
// of clipping nodes (scroll views) to their content rectangle. Each node draws:
//   - its fill (plain or rounded rectangle) when it has one, so screens look
//     designed before their art exists;
//   - Sprite, ImageView, Button (current state's texture), Layout background
//     picture, EditBox background: the picture stretched over the content rectangle;
//   - LoadingBar: the left (or right) percent of its picture or fill;
//   - TextGlyph: its letter, in the text's colour (and outline) times the glyph's
//     displayed colour and opacity;
//   - ParticleSystem: every particle as its texture (or a soft dot) of the particle's size and colour;
//   - RenderTexture: its captured image.
// A TransitionFade draws its outgoing or incoming scene and the fade colour over it.
//
// Pictures come from the device's texture cache and letters from a glyph
// cache; steady frames neither decode, upload nor allocate. When FileUtils'
// search paths change (a downloaded package goes first), pictures are read again.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GlyphCache.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/Node.h"

namespace engine {

class Button;
class LoadingBar;
class ParticleSystem;
class RenderTexture;
class Text;
class TextGlyph;
class TransitionFade;

class SceneRenderer {
public:
    /// `device` must outlive the renderer.
    explicit SceneRenderer(RenderDevice& device);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// One whole frame of `scene` (may be null or a transition) on the device's canvas, shown in its window.
    void drawFrame(Node* scene);
    /// Draws `root` into the renderer's current target, which shows the design
    /// area `designSize` over `pixelWidth` x `pixelHeight` pixels.
    void drawInto(Node& root, Size designSize, int pixelWidth, int pixelHeight);

    RenderDevice& getDevice() { return device_; }
    GlyphCache& getGlyphCache() { return glyphs_; }
    /// Clear colour of frames (black).
    static constexpr Color4B backgroundColor{0, 0, 0, 255};

private:
    struct CapturedTexture {
        SDL_Texture* texture = nullptr;
        std::uint64_t revision = 0;
        int width = 0;
        int height = 0;
        std::uint64_t lastFrame = 0;
    };

    void drawRoot(Node& root);
    void drawTransition(TransitionFade& transition);
    void drawNode(Node& node, const AffineTransform& parentWorld);
    void drawSelf(Node& node, const AffineTransform& world);
    void drawPicture(const std::string& file, const AffineTransform& world, Size size, Color4B modulate);
    void drawLoadingBar(LoadingBar& bar, const AffineTransform& world, Color4B modulate);
    void drawGlyph(TextGlyph& glyph, const AffineTransform& world);
    void drawParticles(ParticleSystem& particles, const AffineTransform& world, Color4B modulate);
    void drawRenderTexture(RenderTexture& node, const AffineTransform& world, Color4B modulate);
    TTF_Font* getOutlinedFont(const Text& text, const TextGlyph& glyph);
    SDL_Texture* getDotTexture();
    void forgetUnusedCaptures();
    void forgetPicturesOfOldSearchPaths();

    RenderDevice& device_;
    Painter painter_;
    GlyphCache glyphs_;
    SDL_Texture* dotTexture_ = nullptr;
    std::unordered_map<const RenderTexture*, CapturedTexture> captures_;
    struct OutlineKeyHash {
        std::size_t operator()(const std::pair<TTF_Font*, int>& key) const {
            return std::hash<const void*>{}(key.first) ^ static_cast<std::size_t>(key.second);
        }
    };
    /// Outlined variant of each glyph font, so a frame never looks fonts up by name.
    std::unordered_map<std::pair<TTF_Font*, int>, TTF_Font*, OutlineKeyHash> outlinedFonts_;
    std::uint64_t frame_ = 0;
    /// The search paths the cached pictures were found through.
    std::vector<std::string> searchPaths_;
};

/// Modulation colour of a node: its displayed colour with its displayed opacity as alpha.
Color4B displayedColorOf(const Node& node);

} // namespace engine
