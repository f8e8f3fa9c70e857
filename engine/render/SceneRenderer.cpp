#include "engine/render/SceneRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGlyph.h"

namespace engine {
namespace {

constexpr int dotSize = 32;

std::uint8_t multiply(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a * b + 127) / 255); }

Color4B modulateBy(Color4B color, Color4B modulate) {
    return {multiply(color.r, modulate.r), multiply(color.g, modulate.g), multiply(color.b, modulate.b),
            multiply(color.a, modulate.a)};
}

Rect contentRect(const Node& node) { return {{0, 0}, node.getContentSize()}; }

} // namespace

Color4B displayedColorOf(const Node& node) {
    const Color3B color = node.getDisplayedColor();
    return {color.r, color.g, color.b, node.getDisplayedOpacity()};
}

SceneRenderer::SceneRenderer(RenderDevice& device)
    : device_(device), painter_(device.getRenderer()), glyphs_(device.getRenderer()) {}

SceneRenderer::~SceneRenderer() {
    for (auto& [node, capture] : captures_) {
        if (capture.texture) SDL_DestroyTexture(capture.texture);
    }
    if (dotTexture_) SDL_DestroyTexture(dotTexture_);
}

void SceneRenderer::drawFrame(Node* scene) {
    ++frame_;
    forgetPicturesOfOldSearchPaths();
    device_.beginFrame(backgroundColor);
    if (scene)
        drawInto(*scene, Size{static_cast<float>(device_.getWidth()), static_cast<float>(device_.getHeight())},
                 device_.getWidth(), device_.getHeight());
    device_.endFrame();
    forgetUnusedCaptures();
}

void SceneRenderer::drawInto(Node& root, Size designSize, int pixelWidth, int pixelHeight) {
    painter_.beginTarget(designSize, pixelWidth, pixelHeight);
    drawRoot(root);
    painter_.beginTarget(designSize, pixelWidth, pixelHeight);
}

void SceneRenderer::drawRoot(Node& root) {
    if (auto* transition = dynamic_cast<TransitionFade*>(&root)) {
        drawTransition(*transition);
        return;
    }
    const Node* parent = root.getParent();
    drawNode(root, parent ? parent->getNodeToWorldTransform() : AffineTransform::identity());
}

void SceneRenderer::drawTransition(TransitionFade& transition) {
    if (Scene* shown = transition.isShowingIncoming() ? transition.getIncomingScene() : transition.getOutgoingScene()) {
        drawRoot(*shown);
    }
    const Color3B fade = transition.getFadeColor();
    const Size screen = transition.getContentSize();
    const Size covered = screen.width > 0
                             ? screen
                             : Size{static_cast<float>(device_.getWidth()), static_cast<float>(device_.getHeight())};
    painter_.fillRect(AffineTransform::identity(), {{0, 0}, covered},
                      {fade.r, fade.g, fade.b, transition.getFadeAlpha()});
}

void SceneRenderer::drawNode(Node& node, const AffineTransform& parentWorld) {
    if (!node.isVisible()) return;
    const AffineTransform world = parentWorld.concat(node.getNodeToParentTransform());
    const std::vector<Node*>& children = node.getChildren();
    const bool clips = node.isClippingEnabled();
    std::size_t next = 0;
    for (; next < children.size() && children[next]->getLocalZOrder() < 0; ++next) {
        drawNode(*children[next], world);
    }
    drawSelf(node, world);
    if (next == children.size()) return;
    if (clips) painter_.pushClip(world, contentRect(node));
    for (; next < children.size(); ++next)
        drawNode(*children[next], world);
    if (clips) painter_.popClip();
}

void SceneRenderer::drawSelf(Node& node, const AffineTransform& world) {
    const Color4B modulate = displayedColorOf(node);
    if (modulate.a == 0) return;
    if (auto* glyph = dynamic_cast<TextGlyph*>(&node)) {
        drawGlyph(*glyph, world);
        return;
    }
    if (node.hasFill() && !dynamic_cast<LoadingBar*>(&node)) {
        const Color4B fill = modulateBy(node.getFillColor(), modulate);
        if (node.getFillCornerRadius() > 0) {
            painter_.fillRoundedRect(world, contentRect(node), node.getFillCornerRadius(), fill);
        } else {
            painter_.fillRect(world, contentRect(node), fill);
        }
    }
    const Size size = node.getContentSize();
    if (auto* sprite = dynamic_cast<Sprite*>(&node)) {
        drawPicture(sprite->getTextureFile(), world, size, modulate);
    } else if (auto* button = dynamic_cast<Button*>(&node)) {
        drawPicture(button->getCurrentTextureFile(), world, size, modulate);
    } else if (auto* image = dynamic_cast<ImageView*>(&node)) {
        drawPicture(image->getTextureFile(), world, size, modulate);
    } else if (auto* bar = dynamic_cast<LoadingBar*>(&node)) {
        drawLoadingBar(*bar, world, modulate);
    } else if (auto* editBox = dynamic_cast<EditBox*>(&node)) {
        drawPicture(editBox->getBackgroundFile(), world, size, modulate);
    } else if (auto* layout = dynamic_cast<Layout*>(&node)) {
        drawPicture(layout->getBackGroundImage(), world, size, modulate);
    } else if (auto* particles = dynamic_cast<ParticleSystem*>(&node)) {
        drawParticles(*particles, world, modulate);
    } else if (auto* capture = dynamic_cast<RenderTexture*>(&node)) {
        drawRenderTexture(*capture, world, modulate);
    }
}

void SceneRenderer::drawPicture(const std::string& file, const AffineTransform& world, Size size, Color4B modulate) {
    if (file.empty()) return;
    painter_.drawTexture(device_.getTextureCache().get(file), world, {{0, 0}, size}, TextureRegion{}, modulate);
}

void SceneRenderer::drawLoadingBar(LoadingBar& bar, const AffineTransform& world, Color4B modulate) {
    const float fraction = std::clamp(bar.getPercent() / 100.0f, 0.0f, 1.0f);
    if (fraction <= 0) return;
    const Size size = bar.getContentSize();
    const bool fromLeft = bar.getDirection() == LoadingBar::Direction::LeftToRight;
    const Rect shown{{fromLeft ? 0 : size.width * (1 - fraction), 0}, {size.width * fraction, size.height}};
    if (SDL_Texture* texture = device_.getTextureCache().get(bar.getTextureFile())) {
        const TextureRegion region = fromLeft ? TextureRegion{0, 0, fraction, 1} : TextureRegion{1 - fraction, 0, 1, 1};
        painter_.drawTexture(texture, world, shown, region, modulate);
    } else if (bar.hasFill()) {
        painter_.fillRect(world, shown, modulateBy(bar.getFillColor(), modulate));
    }
}

void SceneRenderer::drawGlyph(TextGlyph& glyph, const AffineTransform& world) {
    const auto* text = dynamic_cast<const Text*>(glyph.getParent());
    if (!text || !glyph.getFont()) return;
    const Color4B modulate = displayedColorOf(glyph);
    const float height = glyph.getContentSize().height;
    // The font's line box sits centred in the glyph's line.
    if (const int outline = text->getOutlineSize(); outline > 0) {
        const GlyphCache::Glyph& border = glyphs_.get(getOutlinedFont(*text, glyph), glyph.getCodepoint());
        if (border.texture) {
            const auto borderHeight = static_cast<float>(border.height);
            painter_.drawTexture(border.texture, world,
                                 {{-static_cast<float>(outline), (height - borderHeight) / 2},
                                  {static_cast<float>(border.width), borderHeight}},
                                 TextureRegion{}, modulateBy(text->getOutlineColor(), modulate));
        }
    }
    const GlyphCache::Glyph& letter = glyphs_.get(glyph.getFont(), glyph.getCodepoint());
    if (!letter.texture) return;
    const auto letterHeight = static_cast<float>(letter.height);
    painter_.drawTexture(letter.texture, world,
                         {{0, (height - letterHeight) / 2}, {static_cast<float>(letter.width), letterHeight}},
                         TextureRegion{}, modulateBy(text->getTextColor(), modulate));
}

void SceneRenderer::drawParticles(ParticleSystem& system, const AffineTransform& world, Color4B modulate) {
    const ParticleDefinition& definition = system.getDefinition();
    SDL_Texture* texture =
        definition.textureFile.empty() ? nullptr : device_.getTextureCache().get(definition.textureFile);
    if (!texture) texture = getDotTexture();
    if (!texture) return;
    // Free particles live in world space; relative ones move with the emitter.
    const AffineTransform& space = definition.freePositions ? AffineTransform::identity() : world;
    // Particles always blend (additively when asked), also with a picture that is opaque elsewhere.
    SDL_BlendMode pictureMode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &pictureMode);
    SDL_SetTextureBlendMode(texture, definition.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    for (const Particle& particle : system.getParticles()) {
        const float half = particle.size / 2;
        painter_.drawTexture(texture, space,
                             {{particle.position.x - half, particle.position.y - half}, {particle.size, particle.size}},
                             TextureRegion{}, modulateBy(particle.color, modulate));
    }
    SDL_SetTextureBlendMode(texture, pictureMode);
}

void SceneRenderer::drawRenderTexture(RenderTexture& node, const AffineTransform& world, Color4B modulate) {
    const RgbaImage& image = node.getImage();
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return;
    }
    CapturedTexture& capture = captures_[&node];
    capture.lastFrame = frame_;
    if (capture.texture && (capture.width != image.width || capture.height != image.height)) {
        SDL_DestroyTexture(capture.texture);
        capture.texture = nullptr;
    }
    if (!capture.texture) {
        capture.texture = SDL_CreateTexture(device_.getRenderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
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
    if (capture.revision != image.revision) {
        SDL_UpdateTexture(capture.texture, nullptr, image.pixels.data(), image.width * 4);
        capture.revision = image.revision;
    }
    painter_.drawTexture(capture.texture, world, contentRect(node), TextureRegion{}, modulate);
}

TTF_Font* SceneRenderer::getOutlinedFont(const Text& text, const TextGlyph& glyph) {
    const int outline = text.getOutlineSize();
    const std::pair<TTF_Font*, int> key{glyph.getFont(), outline};
    if (auto found = outlinedFonts_.find(key); found != outlinedFonts_.end()) return found->second;
    // The glyph's font is the text's own or the fallback, whichever has the letter; its outlined
    // variant is the same choice made among the outlined fonts.
    FontLibrary& fonts = FontLibrary::getInstance();
    TTF_Font* outlined = fonts.fontForCodepoint(fonts.getFont(text.getFontName(), text.getFontSize(), outline),
                                                glyph.getCodepoint(), text.getFontSize(), outline);
    outlinedFonts_.emplace(key, outlined);
    return outlined;
}

SDL_Texture* SceneRenderer::getDotTexture() {
    if (dotTexture_) return dotTexture_;
    Image dot(dotSize, dotSize);
    if (dot.isEmpty()) return nullptr;
    auto* pixels = static_cast<Uint32*>(dot.getPixels());
    const float centre = (dotSize - 1) / 2.0f;
    for (int y = 0; y < dotSize; ++y) {
        for (int x = 0; x < dotSize; ++x) {
            // A soft round particle: full in the middle, fading to nothing at the edge.
            const float distance = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre) / centre;
            const float alpha = std::clamp(1.0f - distance, 0.0f, 1.0f);
            const auto a = static_cast<Uint32>(std::lround(255 * alpha * alpha));
            pixels[y * (dot.getPitch() / 4) + x] = (a << 24) | 0x00ffffffu;
        }
    }
    dotTexture_ = SDL_CreateTextureFromSurface(device_.getRenderer(), dot.getSurface());
    if (dotTexture_) SDL_SetTextureBlendMode(dotTexture_, SDL_BLENDMODE_BLEND);
    return dotTexture_;
}

void SceneRenderer::forgetPicturesOfOldSearchPaths() {
    // A downloaded package goes first in the search paths and may replace pictures by
    // the same names: textures loaded before then would show the old ones.
    const std::vector<std::string>& paths = FileUtils::getInstance().getSearchPaths();
    if (paths == searchPaths_) return;
    if (!searchPaths_.empty()) device_.getTextureCache().clear();
    searchPaths_ = paths;
}

void SceneRenderer::forgetUnusedCaptures() {
    // Captures are keyed by node address: one not drawn this frame may be gone, and its
    // address reused by a new capture, so its texture goes (a hidden capture re-uploads once).
    std::erase_if(captures_, [this](auto& entry) {
        if (entry.second.lastFrame == frame_) return false;
        if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
        return true;
    });
}

} // namespace engine
