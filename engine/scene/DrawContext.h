#pragma once
// What a node draws itself with. A renderer walks the node tree (see Node.h)
// and calls each visible node's `Node::draw(context, world, modulate)`; the
// node paints with the primitives below, in its own local space placed by
// `world`. A new node type draws by overriding `draw`, without any change to
// the renderer:
//
//     void Figure::draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const {
//         Node::draw(context, world, modulate); // the fill, if any
//         context.drawPicture(currentPose_, world, {{0, 0}, getContentSize()}, {}, modulate);
//     }
//
// `modulate` is the node's displayed colour with its displayed opacity as
// alpha; a node multiplies it into the colours it draws (multiplyColors).
// Pictures are named like files (found through FileUtils' search paths);
// the renderer loads and caches them. The interface names no graphics
// library: the scene graph stays independent of the renderer behind it.

#include <cstdint>
#include <string_view>

#include "engine/base/Geometry.h"
#include "engine/scene/AffineTransform.h"

namespace engine {

class Node;
struct RgbaImage;
/// A font of the text library, passed through to the renderer as it is.
struct SizedFont;

/// A part of a picture in fractions of its size, origin at the top left (picture rows).
struct TextureRegion {
    float left = 0;
    float top = 0;
    float right = 1;
    float bottom = 1;
    constexpr bool operator==(const TextureRegion&) const = default;
};

/// How a picture combines with what is below it.
enum class PictureBlend : std::uint8_t {
    /// Opaque pictures replace what is below, others blend (the picture's own alpha).
    AsLoaded,
    /// Always alpha-blended, also a picture that is opaque everywhere.
    Blend,
    /// Added onto what is below (glows, sparks).
    Add,
};

/// One letter of a text: the font's line box, `cellHeight` high cells centred vertically.
struct LetterStyle {
    const SizedFont* font = nullptr;
    char32_t codepoint = 0;
    float cellHeight = 0;
    Color4B color;
    /// Outline thickness in pixels (0 = none), drawn below the letter in `outlineColor`.
    int outlineSize = 0;
    Color4B outlineColor;
    /// The text's font name and size, which name the outlined variant of `font`.
    std::string_view fontName;
    float fontSize = 0;
};

class DrawContext {
public:
    virtual void fillRect(const AffineTransform& world, const Rect& local, Color4B color) = 0;
    /// `radius` in local points, limited to half the shorter side.
    virtual void fillRoundedRect(const AffineTransform& world, const Rect& local, float radius, Color4B color) = 0;
    /// Draws `region` of the picture `file` over `local`, its colours multiplied by `modulate`.
    /// False (nothing drawn) when the picture cannot be read; an empty name is no picture.
    virtual bool drawPicture(std::string_view file, const AffineTransform& world, const Rect& local,
                             const TextureRegion& region, Color4B modulate,
                             PictureBlend blend = PictureBlend::AsLoaded) = 0;
    /// A soft round dot (full in the middle, fading to nothing at the edge) over `local`.
    virtual void drawSoftDot(const AffineTransform& world, const Rect& local, Color4B modulate, PictureBlend blend) = 0;
    /// `image` stretched over `local`; its texture is refreshed when the image's revision changes.
    virtual void drawImage(const RgbaImage& image, const AffineTransform& world, const Rect& local,
                           Color4B modulate) = 0;
    /// One letter placed with its cell's bottom-left corner at the local origin.
    virtual void drawLetter(const LetterStyle& letter, const AffineTransform& world) = 0;
    /// Makes ready what drawing the letter would take (its texture), drawing nothing: a letter a
    /// reveal is yet to show, so that the frame showing it only copies it.
    virtual void prepareLetter(const LetterStyle& letter, const AffineTransform& world) = 0;
    /// A whole other tree (a transition's scenes), drawn where its own parents would put it.
    virtual void drawTree(Node& root) = 0;
    /// The same on the screen, as a picture of the tree taken when it is first asked for and
    /// shown again while it is asked for on every frame: what a fade dims or brightens is then
    /// one copy a frame, its animations standing still. Captures draw the tree itself.
    virtual void drawTreeAsPicture(Node& root) = 0;
    /// The size in design points of what is being drawn into (the screen, a capture).
    virtual Size getTargetSize() const = 0;

protected:
    ~DrawContext() = default;
};

/// Channel-wise product of two colours (255 is 1).
constexpr Color4B multiplyColors(Color4B color, Color4B modulate) {
    const auto multiply = [](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a * b + 127) / 255); };
    return {multiply(color.r, modulate.r), multiply(color.g, modulate.g), multiply(color.b, modulate.b),
            multiply(color.a, modulate.a)};
}

} // namespace engine
