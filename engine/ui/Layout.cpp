/*
 * A panel that draws its background colour as the node fill and then its background picture. The
 * three colour setters each store one value and call updateFill(), which rebuilds the fill from
 * all of them, so they may be called in any order.
 */
#include "engine/ui/Layout.h"
#include "engine/scene/DrawContext.h"

namespace engine {

Layout* Layout::create() { return autoreleaseAfterInit(new Layout()); }

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2{0, 0});
    return true;
}

void Layout::setBackGroundColorType(BackgroundColorType type) {
    backgroundType_ = type;
    updateFill();
}

void Layout::setBackGroundColor(Color3B color) {
    backgroundColor_ = color;
    updateFill();
}

void Layout::setBackGroundColorOpacity(std::uint8_t opacity) {
    backgroundOpacity_ = opacity;
    updateFill();
}

void Layout::updateFill() {
    // Colour and opacity stay stored while the type is None and take effect once it becomes Solid.
    if (backgroundType_ == BackgroundColorType::None) {
        clearFill();
        return;
    }
    setFillColor(Color4B{backgroundColor_.r, backgroundColor_.g, backgroundColor_.b, backgroundOpacity_});
}

void Layout::draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const {
    Node::draw(context, world, modulate);
    context.drawPicture(getBackGroundImage(), world, {{0, 0}, getContentSize()}, TextureRegion{}, modulate);
}

} // namespace engine
