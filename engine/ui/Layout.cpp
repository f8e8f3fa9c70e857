#include "engine/ui/Layout.h"

namespace engine {

Layout* Layout::create() {
    Layout* layout = autoreleaseAfterInit(new Layout());
    if (layout) layout->setAnchorPoint(Vec2{0, 0});
    return layout;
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
    if (backgroundType_ == BackgroundColorType::None) {
        clearFill();
        return;
    }
    setFillColor(Color4B{backgroundColor_.r, backgroundColor_.g, backgroundColor_.b, backgroundOpacity_});
}

} // namespace engine
