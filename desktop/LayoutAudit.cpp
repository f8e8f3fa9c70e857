#include "desktop/LayoutAudit.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

namespace desktop::layout_audit {
namespace {

/// Letters may lean this far past their box (anti-aliasing, rounding of the layout).
constexpr float kSlack = 2.0f;
/// A widget covering more than this share of the screen is a shield or a tap catcher, not a control.
constexpr float kMostControlShare = 0.6f;
/// The full-window interstitial or video: an ad the player closes before playing on.
constexpr std::string_view kOverlayName = "Overlay";

struct Box {
    float minX = std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    float maxY = std::numeric_limits<float>::lowest();

    bool empty() const { return minX > maxX || minY > maxY; }
    float area() const { return empty() ? 0 : (maxX - minX) * (maxY - minY); }
    void add(engine::Vec2 point) {
        minX = std::min(minX, point.x);
        minY = std::min(minY, point.y);
        maxX = std::max(maxX, point.x);
        maxY = std::max(maxY, point.y);
    }
    void add(const Box& other) {
        if (other.empty()) return;
        add(engine::Vec2{other.minX, other.minY});
        add(engine::Vec2{other.maxX, other.maxY});
    }
    bool contains(engine::Vec2 point) const {
        return point.x >= minX && point.x <= maxX && point.y >= minY && point.y <= maxY;
    }
    bool holds(const Box& inner) const {
        return inner.minX >= minX - kSlack && inner.maxX <= maxX + kSlack && inner.minY >= minY - kSlack &&
               inner.maxY <= maxY + kSlack;
    }
    std::optional<Box> intersection(const Box& other) const {
        Box cut{std::max(minX, other.minX), std::max(minY, other.minY), std::min(maxX, other.maxX),
                std::min(maxY, other.maxY)};
        if (cut.maxX - cut.minX <= kSlack || cut.maxY - cut.minY <= kSlack) return std::nullopt;
        return cut;
    }
};

std::string describe(const Box& box) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f, %.0f)-(%.0f, %.0f)", box.minX, box.minY, box.maxX, box.maxY);
    return text;
}

/// A rectangle of the node's local space in world space (its bounding box when turned).
Box worldBox(const engine::Node& node, engine::Vec2 from, engine::Vec2 to) {
    Box box;
    for (engine::Vec2 corner : {from, engine::Vec2{to.x, from.y}, engine::Vec2{from.x, to.y}, to})
        box.add(node.convertToWorldSpace(corner));
    return box;
}

/// The node's content rectangle in world space.
Box worldBox(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    return worldBox(node, {0, 0}, {size.width, size.height});
}

Box screenBox() {
    const engine::Size screen = engine::Director::getInstance().getVisibleSize();
    return {0, 0, screen.width, screen.height};
}

/// Shown when it and every ancestor are visible and nothing above has faded it out.
bool isShown(const engine::Node& node) {
    for (const engine::Node* at = &node; at; at = at->getParent())
        if (!at->isVisible()) return false;
    return !node.getParent() || node.getParent()->getDisplayedOpacity() > 0;
}

/// What the clipping ancestors leave of the screen for `node`; none when it is clipped away entirely.
std::optional<Box> visibleArea(const engine::Node& node) {
    std::optional<Box> area = screenBox();
    for (const engine::Node* at = node.getParent(); at && area; at = at->getParent())
        if (at->isClippingEnabled()) area = area->intersection(worldBox(*at));
    return area;
}

Box letterBox(const engine::Text& text) {
    Box box;
    for (const engine::TextGlyph* glyph : text.getGlyphs())
        box.add(worldBox(*glyph));
    return box;
}

/// Where the glyph puts ink (its outline included): the font's line box sits centred in the glyph's
/// cell, the baseline its ascent below the line box's top. The whole cell when the font has no metrics.
Box inkBox(const engine::TextGlyph& glyph, int outline) {
    TTF_Font* face = glyph.getFont() ? engine::FontLibrary::getInstance().select(glyph.getFont()) : nullptr;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (!face || TTF_GlyphMetrics32(face, glyph.getCodepoint(), &minX, &maxX, &minY, &maxY, &advance) != 0)
        return worldBox(glyph);
    const float baseline = (glyph.getContentSize().height + static_cast<float>(TTF_FontHeight(face))) / 2 -
                           static_cast<float>(TTF_FontAscent(face));
    const auto edge = [outline](int at, int outward) { return static_cast<float>(at + outward * outline); };
    return worldBox(glyph, {edge(minX, -1), baseline + edge(minY, -1)}, {edge(maxX, 1), baseline + edge(maxY, 1)});
}

Box inkBox(const engine::Text& text) {
    Box box;
    for (const engine::TextGlyph* glyph : text.getGlyphs())
        box.add(inkBox(*glyph, text.getOutlineSize()));
    return box;
}

/// The picture a node draws: a button's face of the moment, a sprite's or an image's texture; else empty.
std::string_view pictureOf(const engine::Node& node) {
    if (const auto* button = dynamic_cast<const engine::Button*>(&node)) return button->getCurrentTextureFile();
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(&node)) return sprite->getTextureFile();
    if (const auto* image = dynamic_cast<const engine::ImageView*>(&node)) return image->getTextureFile();
    return {};
}

/// A shine band where the node draws its picture stretched over its content rectangle. The band
/// counts from the picture's top, the node's y runs up from its bottom.
Box shineBox(const engine::Node& node, const ShineBand& band) {
    const engine::Size size = node.getContentSize();
    return worldBox(node, {band.left * size.width, (1 - band.bottom) * size.height},
                    {band.right * size.width, (1 - band.top) * size.height});
}

/// The shine the text's ink crosses on a picture it lies on (its parent or a sibling).
void auditShine(const engine::Text& text, const ShineBands& shines, std::vector<Finding>& findings) {
    const engine::Node* parent = text.getParent();
    if (!parent) return;
    const Box ink = inkBox(text);
    auto consider = [&](const engine::Node& picture) {
        if (&picture == &text || !picture.isVisible()) return;
        const std::string_view file = pictureOf(picture);
        for (const ShineBand& band : shines.of(file)) {
            const Box shine = shineBox(picture, band);
            if (!shine.intersection(ink)) continue;
            findings.push_back({pathOf(&text), "\"" + text.getString() + "\" crosses the shine of " +
                                                   std::string(file) + " " + describe(shine) + ": ink " +
                                                   describe(ink)});
            return;
        }
    };
    consider(*parent);
    for (const engine::Node* sibling : parent->getChildren())
        consider(*sibling);
}

bool drawsABox(const engine::Node& node) {
    const std::string_view type = node.getTypeName();
    if (node.getContentSize().width <= 0 || node.getContentSize().height <= 0) return false;
    return node.hasFill() || type == "Button" || type == "Sprite" || type == "ImageView" || type == "EditBox";
}

/// The drawn box a text without a text area sits on: the smallest of its parent and the parent's
/// other children that holds the text's anchor; none when it stands on its own (a caption beside an icon).
std::optional<Box> boxUnder(const engine::Text& text) {
    const engine::Node* parent = text.getParent();
    if (!parent) return std::nullopt;
    const engine::Vec2 anchor = parent->convertToWorldSpace(text.getPosition());
    const float screenArea = screenBox().area();
    std::optional<Box> best;
    auto consider = [&](const engine::Node& candidate) {
        if (&candidate == &text || !candidate.isVisible() || !drawsABox(candidate)) return;
        const Box box = worldBox(candidate);
        if (box.area() > screenArea * kMostControlShare || !box.contains(anchor)) return;
        if (!best || box.area() < best->area()) best = box;
    };
    consider(*parent);
    for (const engine::Node* sibling : parent->getChildren())
        consider(*sibling);
    return best;
}

void auditText(const engine::Text& text, const ShineBands& shines, std::vector<Finding>& findings) {
    if (!isShown(text) || text.getGlyphs().empty()) return;
    const Box letters = letterBox(text);
    const engine::Size area = text.getTextAreaSize();
    const std::string quoted = "\"" + text.getString() + "\"";
    if (area.width > 0 || area.height > 0) {
        if (!worldBox(text).holds(letters))
            findings.push_back({pathOf(&text), quoted + " runs out of its text area " + describe(worldBox(text)) +
                                                   ": letters " + describe(letters)});
    } else if (const std::optional<Box> box = boxUnder(text); box && !box->holds(letters)) {
        findings.push_back({pathOf(&text), quoted + " runs out of the box it sits on " + describe(*box) + ": letters " +
                                               describe(letters)});
    }
    // Scrolled rows may leave their clip; only what the clip leaves on screen must stay on it.
    const std::optional<Box> visible = visibleArea(text);
    if (visible && visible->holds(worldBox(text)) && !screenBox().holds(letters))
        findings.push_back({pathOf(&text), quoted + " leaves the screen: letters " + describe(letters)});
    auditShine(text, shines, findings);
}

template <class Visit> void walk(const engine::Node& node, const Visit& visit) {
    visit(node);
    for (const engine::Node* child : node.getChildren())
        walk(*child, visit);
}

std::vector<std::pair<const engine::Node*, Box>> shownAds(const engine::Node* adStage) {
    std::vector<std::pair<const engine::Node*, Box>> ads;
    if (!adStage || !adStage->isVisible()) return ads;
    for (const engine::Node* view : adStage->getChildren())
        if (view->isVisible() && view->getName() != kOverlayName) ads.emplace_back(view, worldBox(*view));
    return ads;
}

bool isControl(const engine::Node& node) {
    const auto* widget = dynamic_cast<const engine::Widget*>(&node);
    if (!widget || !widget->isTouchEnabled() || dynamic_cast<const engine::Text*>(&node)) return false;
    return worldBox(node).area() <= screenBox().area() * kMostControlShare;
}

} // namespace

std::string pathOf(const engine::Node* node) {
    std::string path;
    for (const engine::Node* at = node; at; at = at->getParent()) {
        if (!at->getParent()) break; // the scene itself
        const std::string name = at->getName().empty() ? std::string(at->getTypeName()) : at->getName();
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

std::vector<Finding> textOverflows(const engine::Node* root, const ShineBands& shines) {
    std::vector<Finding> findings;
    if (!root) return findings;
    walk(*root, [&](const engine::Node& node) {
        if (const auto* text = dynamic_cast<const engine::Text*>(&node)) auditText(*text, shines, findings);
    });
    return findings;
}

std::vector<Finding> coveredByAds(const engine::Node* root, const engine::Node* adStage) {
    std::vector<Finding> findings;
    const auto ads = shownAds(adStage);
    if (!root || ads.empty()) return findings;
    walk(*root, [&](const engine::Node& node) {
        if (&node == adStage || !isShown(node)) return;
        const auto* text = dynamic_cast<const engine::Text*>(&node);
        if (!isControl(node) && !(text && !text->getGlyphs().empty())) return;
        for (const engine::Node* at = &node; at; at = at->getParent())
            if (at == adStage) return;
        const std::optional<Box> visible = visibleArea(node);
        if (!visible) return;
        // A text box's whole area is where its lines go, however short the line on show.
        const bool fixedArea = text && (text->getTextAreaSize().width > 0 || text->getTextAreaSize().height > 0);
        const std::optional<Box> shown = visible->intersection(text && !fixedArea ? letterBox(*text) : worldBox(node));
        if (!shown) return;
        for (const auto& [ad, adBox] : ads) {
            if (!adBox.intersection(*shown)) continue;
            findings.push_back({pathOf(&node), std::string(text ? "text" : "control") + " under the ad view \"" +
                                                   ad->getName() + "\" " + describe(adBox)});
        }
    });
    return findings;
}

const engine::Node* adAt(const engine::Node* adStage, engine::Vec2 point) {
    for (const auto& [ad, box] : shownAds(adStage))
        if (box.contains(point)) return ad;
    return nullptr;
}

} // namespace desktop::layout_audit
