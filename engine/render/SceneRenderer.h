#pragma once
// Draws a node tree with SDL: what a scene looks like on screen.
//
// The walk follows the node tree's drawing order (children below z 0, the
// node, the other children), skips invisible subtrees, and clips the children
// of clipping nodes (scroll views) to their content rectangle. Each node draws
// itself through its `Node::draw` hook with the renderer as its DrawContext,
// so node types (the engine's widgets, the game's own) need nothing here.
//
// Pictures come from the device's texture cache and letters from a glyph
// cache; steady frames neither decode, upload nor allocate. When FileUtils'
// search paths change (a downloaded package goes first), pictures are read again.
//
// Unchanged pictures. The walk records the frame as a DrawList; when it equals
// the list of the picture on screen and no texture got new contents since,
// the frame would give the same pixels: drawFrame neither draws nor presents
// it. Otherwise only the area of the commands that differ (their bounds in the
// old and the new list) is drawn again; the rest of the canvas keeps its
// pixels. Whatever a node changes that shows (geometry, colour, opacity,
// picture, text, children, particles) changes the list, so a change is never
// missed, whoever made it. A window uncovered or resized calls invalidate().

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/GlyphCache.h"
#include "engine/render/Painter.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/DrawContext.h"
#include "engine/scene/Node.h"

namespace engine {

class SceneRenderer : private DrawContext {
public:
    /// `device` must outlive the renderer.
    explicit SceneRenderer(RenderDevice& device);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// One whole frame of `scene` (may be null or a transition) on the device's canvas, shown in its
    /// window. False when the picture is the one already shown: nothing was drawn or presented.
    bool drawFrame(Node* scene);
    /// The next drawFrame draws and presents even an unchanged picture (the window lost its contents).
    void invalidate() { invalidated_ = true; }
    /// Draws `root` into the renderer's current target, which shows the design
    /// area `designSize` over `pixelWidth` x `pixelHeight` pixels.
    void drawInto(Node& root, Size designSize, int pixelWidth, int pixelHeight);

    RenderDevice& getDevice() { return device_; }
    GlyphCache& getGlyphCache() { return glyphs_; }
    /// Target pixels written so far (frames and captures), clears included: each drawn command counts
    /// the pixels of its bounds inside the area being drawn (a measure of the work, not of the change).
    std::uint64_t getPixelsTouched() const { return pixelsTouched_; }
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

    void recordNode(Node& node, const AffineTransform& parentWorld);
    /// Draws `list` limited to `area` (the whole target when null).
    void paint(const DrawList& list, const SDL_Rect* area = nullptr);
    void countPixels(const SDL_Rect& bounds, const SDL_Rect* area);
    bool startsWithOpaqueCover(const DrawList& list) const;
    /// Sets damage_ to the rectangles of pixels where `next` may differ from `shown` (none when it cannot).
    void findDamage(const DrawList& shown, const DrawList& next);
    /// Adds `bounds` (clipped to the canvas) to damage_, merged with the rectangles it overlaps or nearly touches.
    void addDamage(SDL_Rect bounds);
    void limitDamageCount();
    /// Grows whenever a texture that commands point at gets new pixels.
    std::uint64_t getContentGeneration() const;

    // DrawContext
    void fillRect(const AffineTransform& world, const Rect& local, Color4B color) override;
    void fillRoundedRect(const AffineTransform& world, const Rect& local, float radius, Color4B color) override;
    bool drawPicture(std::string_view file, const AffineTransform& world, const Rect& local,
                     const TextureRegion& region, Color4B modulate, PictureBlend blend) override;
    void drawSoftDot(const AffineTransform& world, const Rect& local, Color4B modulate, PictureBlend blend) override;
    void drawImage(const RgbaImage& image, const AffineTransform& world, const Rect& local, Color4B modulate) override;
    void drawLetter(const LetterStyle& letter, const AffineTransform& world) override;
    void prepareLetter(const LetterStyle& letter, const AffineTransform& world) override;
    void drawTree(Node& root) override;
    void drawTreeAsPicture(Node& root) override;
    Size getTargetSize() const override { return targetSize_; }
    /// Draws `root` into snapshot_ (made at the canvas' size on first use); false when it cannot.
    bool takeSnapshot(Node& root);

    void paintPicture(const DrawCommand& command);
    const SizedFont* getOutlinedFont(const LetterStyle& letter);
    /// Whether the painter will stretch `sourcePixels` shown over `local` placed by `world`.
    bool isScaled(const AffineTransform& world, const Rect& local, Size sourcePixels) const;
    enum class LetterUse { Draw, Prepare };
    /// Records the letter in `font` drawn with `color`, its line box `left` of the letter's origin (or only
    /// makes its texture).
    void recordLetter(const SizedFont* font, const LetterStyle& letter, Color4B color, const AffineTransform& world,
                      float left, LetterUse use);
    void recordLetterAndOutline(const LetterStyle& letter, const AffineTransform& world, LetterUse use);
    SDL_Texture* getDotTexture();
    void forgetUnusedCaptures();
    void forgetOutdatedPictures();

    RenderDevice& device_;
    Painter painter_;
    GlyphCache glyphs_;
    SDL_Texture* dotTexture_ = nullptr;
    Size targetSize_;
    /// The list being recorded; the frame's or a capture's.
    DrawList* recording_ = nullptr;
    DrawList frameList_;
    DrawList captureList_;
    /// The picture on screen.
    DrawList shownList_;
    std::uint64_t shownGeneration_ = 0;
    std::uint64_t captureUploads_ = 0;
    bool invalidated_ = true;
    std::uint64_t pixelsTouched_ = 0;
    /// The rectangles the frame being drawn redraws; kept, so steady frames do not allocate.
    std::vector<SDL_Rect> damage_;
    /// The picture drawTreeAsPicture() shows, of snapshotOf_ (kept alive while it is shown), and
    /// the frame that last showed it: a frame that does not lets both go.
    SDL_Texture* snapshot_ = nullptr;
    RefPtr<Node> snapshotOf_;
    std::uint64_t snapshotShownFrame_ = 0;
    std::uint64_t snapshotsTaken_ = 0;
    std::unordered_map<const RgbaImage*, CapturedTexture> captures_;
    /// A captured image's pixels in its texture's format, kept for the next upload.
    std::vector<std::uint8_t> captureUpload_;
    struct OutlineKeyHash {
        std::size_t operator()(const std::pair<const SizedFont*, int>& key) const {
            return std::hash<const void*>{}(key.first) ^ static_cast<std::size_t>(key.second);
        }
    };
    /// Outlined variant of each glyph font, so a frame never looks fonts up by name.
    std::unordered_map<std::pair<const SizedFont*, int>, const SizedFont*, OutlineKeyHash> outlinedFonts_;
    std::uint64_t frame_ = 0;
    /// The scene drawn last, only compared: another one is another screen for the texture budget.
    const Node* lastScene_ = nullptr;
    /// The search paths the cached pictures were found through, and the files' generation then.
    std::vector<std::string> searchPaths_;
    std::uint64_t filesGeneration_ = 0;
};

/// Modulation colour of a node: its displayed colour with its displayed opacity as alpha.
Color4B displayedColorOf(const Node& node);

} // namespace engine
