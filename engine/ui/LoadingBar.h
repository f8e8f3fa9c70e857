#pragma once
// A progress bar: the renderer draws the left (or right) getPercent() % of the
// texture, or of the fill when there is no texture.

#include <string>

#include "engine/ui/Widget.h"

namespace engine {

class LoadingBar : public Widget {
public:
    enum class Direction { LeftToRight, RightToLeft };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& textureFile, float percent = 0);
    std::string_view getTypeName() const override { return "LoadingBar"; }
    void draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const override;

    void loadTexture(const std::string& textureFile);
    const std::string& getTextureFile() const { return textureFile_; }
    /// Clamped to 0..100; not-a-number reads as 0.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }

protected:
    LoadingBar() = default;

private:
    std::string textureFile_;
    float percent_ = 0;
    Direction direction_ = Direction::LeftToRight;
};

} // namespace engine
