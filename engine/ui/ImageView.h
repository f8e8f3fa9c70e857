#pragma once
// A picture as a widget (not touch enabled by default). Like Sprite, loading
// a texture takes the picture's size unless a size was set explicitly with
// ignoreContentAdaptWithSize(false).

#include <string>

#include "engine/ui/Widget.h"

namespace engine {

class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& textureFile);
    std::string_view getTypeName() const override { return "ImageView"; }
    void draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const override;

    void loadTexture(const std::string& textureFile);
    const std::string& getTextureFile() const { return textureFile_; }
    /// True (default): the content size follows the picture. False: it stays as set.
    void ignoreContentAdaptWithSize(bool adapt) { adaptToTexture_ = adapt; }

protected:
    ImageView() = default;

private:
    std::string textureFile_;
    bool adaptToTexture_ = true;
};

} // namespace engine
