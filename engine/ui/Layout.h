#pragma once
// A panel: a widget that groups children, with an optional background colour
// (drawn as the node fill) or picture, and optional clipping of its children.
// The game's full-screen tap areas are touch-enabled layouts.

#include <cstdint>
#include <string>

#include "engine/ui/Widget.h"

namespace engine {

class Layout : public Widget {
public:
    enum class BackgroundColorType { None, Solid };

    static Layout* create();
    std::string_view getTypeName() const override { return "Layout"; }
    void draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const override;

    void setBackGroundColorType(BackgroundColorType type);
    BackgroundColorType getBackGroundColorType() const { return backgroundType_; }
    void setBackGroundColor(Color3B color);
    Color3B getBackGroundColor() const { return backgroundColor_; }
    void setBackGroundColorOpacity(std::uint8_t opacity);
    std::uint8_t getBackGroundColorOpacity() const { return backgroundOpacity_; }
    void setBackGroundImage(const std::string& textureFile) { backgroundImage_ = textureFile; }
    const std::string& getBackGroundImage() const { return backgroundImage_; }

protected:
    Layout() = default;
    /// Anchors at the bottom-left corner.
    bool init() override;

private:
    void updateFill();

    BackgroundColorType backgroundType_ = BackgroundColorType::None;
    Color3B backgroundColor_;
    std::uint8_t backgroundOpacity_ = 255;
    std::string backgroundImage_;
};

} // namespace engine
