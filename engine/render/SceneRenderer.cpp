/*
 * Draws a node tree in two stages: a walk records draw commands into a DrawList, then the painter
 * replays that list onto the current target. During the walk each node's draw hook calls back into
 * the DrawContext methods here, which append to whichever list recording_ points at, so every
 * entry point sets recording_ and targetSize_ before walking. drawFrame compares the new list with
 * the one on screen, turns the differences into a few rectangles and repaints those, or nothing at
 * all. Commands refer to textures by raw pointer, so stale textures are dropped before the walk,
 * and unused ones between the walk and the painting.
 */
#include "engine/render/SceneRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/CopyKind.h"
#include "engine/render/ReadableTexture.h"
#include "engine/scene/RenderTexture.h"
#include "engine/ui/FontLibrary.h"

namespace engine {
namespace {

// Side in pixels of the single particle texture all soft dots share; it is stretched to whatever
// rectangle a dot asks for.
constexpr int dotSize = 32;

Rect contentRect(const Node& node) { return {{0, 0}, node.getContentSize()}; }

} // namespace

Color4B displayedColorOf(const Node& node) {
    const Color3B color = node.getDisplayedColor();
    return {color.r, color.g, color.b, node.getDisplayedOpacity()};
}

SceneRenderer::SceneRenderer(RenderDevice& device)
    : device_(device), painter_(device.getRenderer()), glyphs_(device.getRenderer()) {
    painter_.setCanvasSurface(device.getCanvasSurface());
}

// The captured images, the dot and the snapshot are raw SDL textures owned here, while picture and
// glyph textures belong to their caches. Destroying an SDL renderer frees its textures too, so the
// device has to be alive still when this runs.
SceneRenderer::~SceneRenderer() {
    for (auto& [node, capture] : captures_) {
        if (capture.texture) SDL_DestroyTexture(capture.texture);
    }
    if (dotTexture_) SDL_DestroyTexture(dotTexture_);
    if (snapshot_) SDL_DestroyTexture(snapshot_);
}

// The order matters: outdated pictures go before anything is recorded, the walk stamps what it
// uses, and just then are unstamped things released. The content generation is read after the
// walk, because recording can itself upload textures. With a null scene the list stays empty and
// the frame is a plain clear.
bool SceneRenderer::drawFrame(Node* scene) {
    ++frame_;
    forgetOutdatedPictures();
    const int width = device_.getWidth();
    const int height = device_.getHeight();
    targetSize_ = Size{static_cast<float>(width), static_cast<float>(height)};
    TextureCache& textures = device_.getTextureCache();
    textures.beginFrame();
    if (scene != lastScene_) textures.beginScreen();
    lastScene_ = scene;
    recording_ = &frameList_;
    frameList_.clear();
    if (scene) drawTree(*scene);
    // A tree shown as a picture and no longer asked for is not kept alive by it.
    if (snapshotOf_ && snapshotShownFrame_ != frame_) snapshotOf_.reset();
    // What this frame draws is in use and stays; older pictures may go past the budget.
    textures.trim();
    forgetUnusedCaptures();
    const std::uint64_t generation = getContentGeneration();
    painter_.beginTarget(targetSize_, width, height);
    const SDL_Rect whole{0, 0, width, height};
    // Equal command lists are not enough to keep the old pixels: after invalidate(), or when a
    // texture was filled with something new, everything is repainted.
    const bool redrawAll = invalidated_ || generation != shownGeneration_;
    if (redrawAll) {
        damage_.assign(1, whole);
    } else {
        findDamage(shownList_, frameList_);
    }
    // shownList_ and shownGeneration_ stay as they were here, since they still describe the
    // canvas. A change that lies wholly off the canvas also ends here, as it yields no rectangle.
    if (damage_.empty()) return false;
    // An opaque picture over the whole screen replaces every pixel below it: no clear first.
    const bool clear = !startsWithOpaqueCover(frameList_);
    // Partial damage can also grow by merging until it covers the whole canvas, and then takes the
    // cheaper path without limits.
    const bool wholeFrame = damage_.size() == 1 && SDL_RectEquals(&damage_.front(), &whole);
    device_.beginFrame(backgroundColor, wholeFrame && clear);
    if (wholeFrame) {
        if (clear) countPixels(whole, nullptr);
        paint(frameList_);
    } else {
        // The rest of the canvas still shows this picture: only the changed rectangles are drawn again.
        for (const SDL_Rect& area : damage_) {
            painter_.limitTo(area);
            // Translucent commands blend with what lies below, so the old pixels of the area must
            // be wiped first; otherwise a half-transparent shape would get denser with each
            // repaint.
            if (clear) {
                painter_.clearLimitedArea(backgroundColor);
                countPixels(area, nullptr);
            }
            paint(frameList_, &area);
        }
    }
    painter_.beginTarget(targetSize_, width, height);
    // The empty span stands for a frame drawn whole; a partial frame has at least one rectangle,
    // because the case without damage returned earlier.
    device_.endFrame(wholeFrame ? std::span<const SDL_Rect>{} : std::span<const SDL_Rect>{damage_});
    // Swapping rather than copying makes the new list the shown one and leaves the old one's
    // storage for the next walk, which clears it first.
    std::swap(frameList_, shownList_);
    shownGeneration_ = generation;
    invalidated_ = false;
    return true;
}

// Records into captureList_ so that the frame lists, and with them the comparison in the next
// drawFrame, stay untouched. The caller must have set the SDL render target already. recording_
// and targetSize_ keep the capture's values afterwards, until the next drawFrame or drawInto sets
// them again.
void SceneRenderer::drawInto(Node& root, Size designSize, int pixelWidth, int pixelHeight) {
    targetSize_ = designSize;
    recording_ = &captureList_;
    captureList_.clear();
    drawTree(root);
    painter_.beginTarget(designSize, pixelWidth, pixelHeight);
    paint(captureList_);
    painter_.beginTarget(designSize, pixelWidth, pixelHeight);
}

// Catches what comparing commands cannot: a texture with the same pointer but new pixels, such as
// a snapshot taken again or a captured image with a new revision. The dot texture is filled once,
// so it adds one when it appears.
std::uint64_t SceneRenderer::getContentGeneration() const {
    // Each count only grows; their sum changes whenever one of them does.
    return static_cast<std::uint64_t>(device_.getTextureCache().getUploadCount()) +
           static_cast<std::uint64_t>(glyphs_.getRasterisedCount()) + captureUploads_ + snapshotsTaken_ +
           (dotTexture_ ? 1 : 0);
}

namespace {

std::uint64_t areaOf(const SDL_Rect& rect) {
    return static_cast<std::uint64_t>(std::max(rect.w, 0)) * static_cast<std::uint64_t>(std::max(rect.h, 0));
}

SDL_Rect unionOf(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect both{0, 0, 0, 0};
    SDL_UnionRect(&a, &b, &both);
    return both;
}

/// Pixels drawn for nothing when `a` and `b` are drawn as their union.
std::uint64_t wasteOfMerging(const SDL_Rect& a, const SDL_Rect& b) {
    // Two 10x10 squares at x = 0 and x = 20 have a 30x10 union: 300 - 200 = 100 wasted pixels.
    // Overlapping ones can have a union smaller than their sum, as at x = 0 and x = 5 (150 against
    // 200), and the unsigned subtraction would wrap, so those count as zero.
    const std::uint64_t together = areaOf(unionOf(a, b));
    const std::uint64_t apart = areaOf(a) + areaOf(b);
    return together > apart ? together - apart : 0;
}

/// Rectangles this close are drawn as one: each rectangle costs a pass over the frame's commands.
constexpr std::uint64_t kMergeSlackPixels = 64 * 64;
/// More rectangles than this are merged, the pair wasting least first.
constexpr std::size_t kMostDamageRectangles = 8;

} // namespace

// Keeps the rectangles in damage_ inside the canvas and free of overlaps, so no pixel is repainted
// for two of them. Bounds entirely outside the canvas are dropped.
void SceneRenderer::addDamage(SDL_Rect bounds) {
    const SDL_Rect whole{0, 0, device_.getWidth(), device_.getHeight()};
    if (!SDL_IntersectRect(&bounds, &whole, &bounds)) return;
    // Merged with every rectangle it overlaps or nearly touches, until none is left to merge.
    for (std::size_t index = 0; index < damage_.size();) {
        // For example, two 100x20 boxes at x = 0 and x = 130 have a 230x20 union; that wastes 4600
        // - 4000 = 600 pixels, below the slack of 4096, so they become one.
        if (SDL_HasIntersection(&damage_[index], &bounds) ||
            wasteOfMerging(damage_[index], bounds) <= kMergeSlackPixels) {
            bounds = unionOf(damage_[index], bounds);
            // Order in damage_ has no meaning, so the last entry fills the gap. The search
            // restarts from the front because the grown bounds may now reach rectangles it had
            // already passed; each restart removes one entry, so it ends.
            damage_[index] = damage_.back();
            damage_.pop_back();
            index = 0;
        } else {
            ++index;
        }
    }
    damage_.push_back(bounds);
}

void SceneRenderer::limitDamageCount() {
    // Each round takes out two rectangles and puts back one at most, since addDamage may merge the
    // union further, so the count falls until it fits.
    while (damage_.size() > kMostDamageRectangles) {
        std::size_t bestA = 0;
        std::size_t bestB = 1;
        std::uint64_t bestWaste = UINT64_MAX;
        for (std::size_t a = 0; a < damage_.size(); ++a) {
            for (std::size_t b = a + 1; b < damage_.size(); ++b) {
                const std::uint64_t waste = wasteOfMerging(damage_[a], damage_[b]);
                if (waste < bestWaste) {
                    bestWaste = waste;
                    bestA = a;
                    bestB = b;
                }
            }
        }
        const SDL_Rect merged = unionOf(damage_[bestA], damage_[bestB]);
        // bestB is the larger index and must go first: filling its gap from the back leaves bestA
        // valid. The other way round, the entry at bestB could itself be moved, or its index end
        // up past the end.
        damage_[bestB] = damage_.back();
        damage_.pop_back();
        damage_[bestA] = damage_.back();
        damage_.pop_back();
        addDamage(merged);
    }
}

// Going from A B C D to A X C D leaves one differing pair, so the bounds of B and X are damaged:
// the old place must be uncovered and the new one drawn. Going from A B to A N B leaves nothing of
// the old list and N of the new one, so just N is damaged.
void SceneRenderer::findDamage(const DrawList& shown, const DrawList& next) {
    damage_.clear();
    const std::vector<DrawCommand>& before = shown.getCommands();
    const std::vector<DrawCommand>& after = next.getCommands();
    // The commands that differ lie between a common beginning and a common end.
    std::size_t start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
    std::size_t beforeEnd = before.size();
    std::size_t afterEnd = after.size();
    // Stopping at start keeps the common end from counting commands already matched at the
    // beginning. For A A becoming A, the one new command is matched once and the second old A is
    // left as damage.
    while (beforeEnd > start && afterEnd > start && before[beforeEnd - 1] == after[afterEnd - 1]) {
        --beforeEnd;
        --afterEnd;
    }
    const auto add = [this](const DrawCommand& command) {
        // A PopClip has no area of its own. When a clip moves, its PushClip differs, and the old
        // and new clip rectangles cover whatever appears or vanishes inside.
        if (command.kind == DrawCommand::Kind::PopClip) return;
        addDamage(painter_.pixelBounds(command.world, command.local));
    };
    // Where both lists hold as many commands, only the pairs that differ changed pixels.
    const bool paired = beforeEnd - start == afterEnd - start;
    for (std::size_t i = start; i < beforeEnd; ++i) {
        if (paired && before[i] == after[i]) continue;
        add(before[i]);
        if (paired) add(after[i]);
    }
    if (!paired) {
        for (std::size_t i = start; i < afterEnd; ++i)
            add(after[i]);
    }
    limitDamageCount();
}

// A full-screen background replaces every pixel: clearing below it first is wasted work.
bool SceneRenderer::startsWithOpaqueCover(const DrawList& list) const {
    if (list.getCommands().empty()) return false;
    const DrawCommand& first = list.getCommands().front();
    // A translucent first command needs the background colour beneath it. An empty list returned
    // above for the same reason: nothing would replace the old pixels.
    if (first.color.a != 255) return false;
    if (first.kind == DrawCommand::Kind::Picture) {
        // Starting from BLEND means that a failed query counts as not opaque, so the clear is
        // kept.
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(first.texture, &mode);
        const bool opaque =
            first.blend == PictureBlend::AsLoaded && mode == SDL_BLENDMODE_NONE && first.region == TextureRegion{};
        return opaque && painter_.coversTarget(first.world, first.local);
    }
    // A rounded fill never qualifies, since its corners let the background through.
    return first.kind == DrawCommand::Kind::Fill && painter_.coversTarget(first.world, first.local);
}

void SceneRenderer::countPixels(const SDL_Rect& bounds, const SDL_Rect* area) {
    const SDL_Rect whole{0, 0, device_.getWidth(), device_.getHeight()};
    SDL_Rect inside{0, 0, 0, 0};
    if (!SDL_IntersectRect(&bounds, area ? area : &whole, &inside)) return;
    pixelsTouched_ += static_cast<std::uint64_t>(inside.w) * static_cast<std::uint64_t>(inside.h);
}

void SceneRenderer::paint(const DrawList& list, const SDL_Rect* area) {
    for (const DrawCommand& command : list.getCommands()) {
        const bool clipping = command.kind == DrawCommand::Kind::PushClip || command.kind == DrawCommand::Kind::PopClip;
        // Clip commands are exempt from skipping: dropping a PushClip whose area is off target
        // would leave its PopClip to remove an outer clip, and would let the children inside show.
        if (!clipping && !painter_.mayShow(command.world, command.local)) continue;
        if (!clipping) countPixels(painter_.pixelBounds(command.world, command.local), area);
        switch (command.kind) {
        case DrawCommand::Kind::Fill:
            painter_.fillRect(command.world, command.local, command.color);
            break;
        case DrawCommand::Kind::RoundedFill:
            painter_.fillRoundedRect(command.world, command.local, command.radius, command.color);
            break;
        case DrawCommand::Kind::Picture:
            paintPicture(command);
            break;
        case DrawCommand::Kind::PushClip:
            painter_.pushClip(command.world, command.local);
            break;
        case DrawCommand::Kind::PopClip:
            painter_.popClip();
            break;
        }
    }
}

void SceneRenderer::paintPicture(const DrawCommand& command) {
    if (command.blend == PictureBlend::AsLoaded) {
        painter_.drawTexture(command.texture, command.world, command.local, command.region, command.color);
        return;
    }
    // The blend mode belongs to the texture, which other commands may share, so it is put back
    // after the draw. Without that, later AsLoaded draws and the opacity test in
    // startsWithOpaqueCover would see the wrong mode.
    SDL_BlendMode pictureMode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(command.texture, &pictureMode);
    SDL_SetTextureBlendMode(command.texture,
                            command.blend == PictureBlend::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    painter_.drawTexture(command.texture, command.world, command.local, command.region, command.color);
    SDL_SetTextureBlendMode(command.texture, pictureMode);
}

// Starts from the parent's world transform, so a subtree drawn alone lands where it would within
// its full tree. Visibility and clipping of its ancestors are not consulted.
void SceneRenderer::drawTree(Node& root) {
    const Node* parent = root.getParent();
    recordNode(root, parent ? parent->getNodeToWorldTransform() : AffineTransform::identity());
}

void SceneRenderer::recordNode(Node& node, const AffineTransform& parentWorld) {
    if (!node.isVisible()) return;
    const AffineTransform world = parentWorld.concat(node.getNodeToParentTransform());
    const std::vector<Node*>& children = node.getChildren();
    const bool clips = node.isClippingEnabled();
    std::size_t next = 0;
    // Relies on the children being sorted by z order: the loop stops at the first child that is
    // not below zero, and the rest are recorded after the node itself.
    for (; next < children.size() && children[next]->getLocalZOrder() < 0; ++next) {
        recordNode(*children[next], world);
    }
    // A fully transparent node skips its own drawing, but its children are still walked and judged
    // by their own displayed opacity.
    if (const Color4B modulate = displayedColorOf(node); modulate.a > 0) node.draw(*this, world, modulate);
    if (next == children.size()) return;
    // Only the children from z 0 up are clipped; the node's own drawing and the children below
    // zero are recorded before this. Returning early when none are left avoids an empty pair, and
    // every push here has its pop below.
    if (clips) recording_->pushClip(world, contentRect(node));
    for (; next < children.size(); ++next)
        recordNode(*children[next], world);
    if (clips) recording_->popClip();
}

void SceneRenderer::drawTreeAsPicture(Node& root) {
    // Only the screen's frames show the picture; a capture draws what the tree is now.
    if (recording_ != &frameList_ || (snapshotOf_.get() != &root && !takeSnapshot(root))) {
        drawTree(root);
        return;
    }
    // This stamp keeps snapshotOf_ alive past the end of the frame. While each frame renews it the
    // same picture is reused, so changes inside the tree do not show until a frame goes without it
    // and a new snapshot is taken.
    snapshotShownFrame_ = frame_;
    recording_->picture(snapshot_, AffineTransform::identity(), {{0, 0}, targetSize_}, TextureRegion{},
                        Color4B{255, 255, 255, 255}, PictureBlend::AsLoaded);
}

// Paints `root` into snapshot_ in the middle of a frame's walk, so the recording list and the
// render target are both saved and restored around it. The texture is kept for later snapshots;
// drawFrame releases just the node reference.
bool SceneRenderer::takeSnapshot(Node& root) {
    SDL_Renderer* renderer = device_.getRenderer();
    const int width = device_.getWidth();
    const int height = device_.getHeight();
    if (!snapshot_) {
        snapshot_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        // Nothing has been switched yet, so the caller can go on and record the live tree into the
        // same list.
        if (!snapshot_) {
            logError(std::string("render: cannot make the picture of a fading scene: ") + SDL_GetError());
            return false;
        }
        // Opaque like the canvas it stands for: copied, never blended.
        SDL_SetTextureBlendMode(snapshot_, SDL_BLENDMODE_NONE);
    }
    SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, snapshot_);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, backgroundColor.r, backgroundColor.g, backgroundColor.b, backgroundColor.a);
    SDL_RenderClear(renderer);
    // The frame's commands recorded so far stay in their own list. Pointing recording_ elsewhere
    // also makes a nested drawTreeAsPicture take its plain path, so it cannot start a second
    // snapshot inside this one.
    DrawList* frameRecording = recording_;
    recording_ = &captureList_;
    captureList_.clear();
    drawTree(root);
    painter_.beginTarget(targetSize_, width, height);
    paint(captureList_);
    painter_.beginTarget(targetSize_, width, height);
    recording_ = frameRecording;
    SDL_SetRenderTarget(renderer, previousTarget);
    // Holding a reference keeps the node's address from being reused, so the pointer comparison in
    // drawTreeAsPicture cannot mistake a new node for this one.
    snapshotOf_.reset(&root);
    ++snapshotsTaken_;
    return true;
}

void SceneRenderer::fillRect(const AffineTransform& world, const Rect& local, Color4B color) {
    recording_->fill(world, local, color);
}

void SceneRenderer::fillRoundedRect(const AffineTransform& world, const Rect& local, float radius, Color4B color) {
    recording_->roundedFill(world, local, radius, color);
}

// Returns false without recording anything when the name is empty, the picture has no size or no
// texture can be had.
bool SceneRenderer::drawPicture(std::string_view file, const AffineTransform& world, const Rect& local,
                                const TextureRegion& region, Color4B modulate, PictureBlend blend) {
    if (file.empty()) return false;
    TextureCache& textures = device_.getTextureCache();
    const Size pixels = textures.getSize(file);
    if (pixels.width <= 0 || pixels.height <= 0) return false;
    // The region is given in fractions of the picture: 0.25 to 0.75 of a 200 pixel wide picture is
    // 100 source pixels. The stretch test has to use that part, not the whole width.
    const Size shown{pixels.width * (region.right - region.left), pixels.height * (region.bottom - region.top)};
    SDL_Texture* texture = textures.getForCopy(file, copyKindOf(modulate, blend, isScaled(world, local, shown)));
    if (!texture) return false;
    recording_->picture(texture, world, local, region, modulate, blend);
    return true;
}

void SceneRenderer::drawSoftDot(const AffineTransform& world, const Rect& local, Color4B modulate, PictureBlend blend) {
    recording_->picture(getDotTexture(), world, local, TextureRegion{}, modulate, blend);
}

void SceneRenderer::drawLetter(const LetterStyle& letter, const AffineTransform& world) {
    recordLetterAndOutline(letter, world, LetterUse::Draw);
}

// Takes the same path as drawLetter, so it readies the very textures a later draw with this
// transform would pick, but records no command.
void SceneRenderer::prepareLetter(const LetterStyle& letter, const AffineTransform& world) {
    recordLetterAndOutline(letter, world, LetterUse::Prepare);
}

void SceneRenderer::recordLetterAndOutline(const LetterStyle& letter, const AffineTransform& world, LetterUse use) {
    // The outline is recorded first so that the letter lies on top of it. Its glyph is wider by
    // outlineSize on each side, so a size of 2 starts it at x = -2 to keep the two aligned.
    if (letter.outlineSize > 0)
        recordLetter(getOutlinedFont(letter), letter, letter.outlineColor, world,
                     -static_cast<float>(letter.outlineSize), use);
    recordLetter(letter.font, letter, letter.color, world, 0, use);
}

void SceneRenderer::recordLetter(const SizedFont* font, const LetterStyle& letter, Color4B color,
                                 const AffineTransform& world, float left, LetterUse use) {
    // Its size is known once drawn at its own size; in a scaled copy a letter has a texture of its own.
    const GlyphCache::Glyph* glyph = &glyphs_.get(font, letter.codepoint, color, false);
    if (!glyph->texture) return;
    // Centring also lines up outline and letter vertically: in a cell 40 high, a glyph 30 high
    // starts at 5 and its outlined form, 34 high, at 3.
    const Size size{static_cast<float>(glyph->width), static_cast<float>(glyph->height)};
    // The font's line box sits centred in the glyph's line.
    const Rect local{{left, (letter.cellHeight - size.height) / 2}, size};
    // Only the texture is exchanged; `local` keeps the unscaled glyph's size, so the letter's
    // place and extent do not depend on which copy is used.
    if (isScaled(world, local, size)) glyph = &glyphs_.get(font, letter.codepoint, color, true);
    if (glyph->texture && use == LetterUse::Draw)
        recording_->picture(glyph->texture, world, local, TextureRegion{}, color, PictureBlend::AsLoaded);
}

void SceneRenderer::drawImage(const RgbaImage& image, const AffineTransform& world, const Rect& local,
                              Color4B modulate) {
    // A buffer shorter than four bytes per pixel is refused, because the conversion below reads
    // width * height * 4 bytes from it.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return;
    }
    // The key is the address of the image itself, and a new entry starts without a texture.
    // Stamping it with the current frame keeps forgetUnusedCaptures from destroying a texture that
    // this frame's list points at.
    CapturedTexture& capture = captures_[&image];
    capture.lastFrame = frame_;
    // An SDL texture cannot change its size, so a resized image gets a new one.
    if (capture.texture && (capture.width != image.width || capture.height != image.height)) {
        SDL_DestroyTexture(capture.texture);
        capture.texture = nullptr;
    }
    if (!capture.texture) {
        // In the canvas's own format: the software renderer's scaled copy of a picture of another
        // format converts it into a temporary picture on every frame.
        capture.texture = SDL_CreateTexture(device_.getRenderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                            image.width, image.height);
        if (!capture.texture) {
            logError(std::string("render: cannot make a texture for a captured image: ") + SDL_GetError());
            return;
        }
        SDL_SetTextureBlendMode(capture.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(capture.texture, SDL_ScaleModeLinear);
        capture.width = image.width;
        capture.height = image.height;
        capture.revision = image.revision + 1; // forces the first upload
    }
    // Pixels are converted and uploaded just when the image's revision moved on; whoever changes
    // the pixels must change the revision too, or the old picture stays. Counting the upload makes
    // drawFrame repaint although the texture pointer is the same.
    if (capture.revision != image.revision) {
        captureUpload_.resize(image.pixels.size());
        SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), image.width * 4,
                          SDL_PIXELFORMAT_ARGB8888, captureUpload_.data(), image.width * 4);
        SDL_UpdateTexture(capture.texture, nullptr, captureUpload_.data(), image.width * 4);
        capture.revision = image.revision;
        ++captureUploads_;
    }
    recording_->picture(capture.texture, world, local, TextureRegion{}, modulate, PictureBlend::AsLoaded);
}

// Judges two sizes, the exact one from the transform's a and d and the one in whole pixels from
// the painter. The absolute values make a mirrored node, with a negative scale, count like an
// upright one.
bool SceneRenderer::isScaled(const AffineTransform& world, const Rect& local, Size sourcePixels) const {
    const SDL_Rect bounds = painter_.pixelBounds(world, local);
    return isScaledCopy({std::abs(world.a) * local.size.width, std::abs(world.d) * local.size.height},
                        {static_cast<float>(bounds.w - 2), static_cast<float>(bounds.h - 2)}, sourcePixels);
}

// The first letter seen for a glyph font and outline size settles the entry; later letters in that
// font reuse it without asking the library.
const SizedFont* SceneRenderer::getOutlinedFont(const LetterStyle& letter) {
    const std::pair<const SizedFont*, int> key{letter.font, letter.outlineSize};
    if (auto found = outlinedFonts_.find(key); found != outlinedFonts_.end()) return found->second;
    // The glyph's font is the text's own or the fallback, whichever has the letter; its outlined
    // variant is the same choice made among the outlined fonts.
    FontLibrary& fonts = FontLibrary::getInstance();
    const SizedFont* outlined =
        fonts.fontForCodepoint(fonts.getFont(letter.fontName, letter.fontSize, letter.outlineSize), letter.codepoint,
                               letter.fontSize, letter.outlineSize);
    outlinedFonts_.emplace(key, outlined);
    return outlined;
}

SDL_Texture* SceneRenderer::getDotTexture() {
    if (dotTexture_) return dotTexture_;
    Image dot(dotSize, dotSize);
    if (dot.isEmpty()) return nullptr;
    auto* pixels = static_cast<Uint32*>(dot.getPixels());
    // The centre falls between pixels 15 and 16, at 15.5. Pixel (15, 15) is about 0.046 of the
    // radius away, so its alpha is 255 * 0.954 * 0.954, about 232; a corner lies beyond the radius
    // and is clamped to 0.
    const float centre = (dotSize - 1) / 2.0f;
    for (int y = 0; y < dotSize; ++y) {
        for (int x = 0; x < dotSize; ++x) {
            // A soft round particle: full in the middle, fading to nothing at the edge.
            const float distance = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre) / centre;
            const float alpha = std::clamp(1.0f - distance, 0.0f, 1.0f);
            const auto a = static_cast<Uint32>(std::lround(255 * alpha * alpha));
            // The pitch is in bytes and may include padding, hence the division by 4 instead of
            // using dotSize. The colour is white even where alpha is 0, so modulation alone
            // decides the tint.
            pixels[y * (dot.getPitch() / 4) + x] = (a << 24) | 0x00ffffffu;
        }
    }
    dotTexture_ = createReadableTexture(device_.getRenderer(), dot.getSurface());
    if (dotTexture_) SDL_SetTextureBlendMode(dotTexture_, SDL_BLENDMODE_BLEND);
    return dotTexture_;
}

void SceneRenderer::forgetOutdatedPictures() {
    // A downloaded package goes first in the search paths and may replace pictures by
    // the same names, and the previewer reports pictures rebuilt on disk: textures loaded
    // before then would show the old ones.
    const FileUtils& files = FileUtils::getInstance();
    const std::vector<std::string>& paths = files.getSearchPaths();
    const bool pathsChanged = paths != searchPaths_;
    const bool filesChanged = files.getFilesGeneration() != filesGeneration_;
    if (!pathsChanged && !filesChanged) return;
    // On the first call the remembered paths are empty, so finding some is no reason to clear. A
    // changed files generation clears in any case.
    if ((pathsChanged && !searchPaths_.empty()) || filesChanged) device_.getTextureCache().clear();
    searchPaths_ = paths;
    filesGeneration_ = files.getFilesGeneration();
}

void SceneRenderer::forgetUnusedCaptures() {
    // Captures are keyed by node address: one not drawn this frame may be gone, and its
    // address reused by a new capture, so its texture goes (a hidden capture re-uploads once).
    std::erase_if(captures_, [this](auto& entry) {
        // An image drawn only by drawInto since the last frame carries an older frame number, so
        // its texture goes here as well.
        if (entry.second.lastFrame == frame_) return false;
        if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
        return true;
    });
}

} // namespace engine
