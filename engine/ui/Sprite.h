#pragma once
// A picture. The renderer draws the texture file stretched over the content
// rectangle; setting a texture takes the picture's size as content size.
// A missing picture keeps the current size and draws nothing (logged once by the renderer).

#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Sprite : public Node {
public:
    static Sprite* create();
    /// A sprite showing `textureFile` (a resource path). Autoreleased.
    static Sprite* create(const std::string& textureFile);
    std::string_view getTypeName() const override { return "Sprite"; }
    void draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const override;

    void setTexture(const std::string& textureFile);
    const std::string& getTextureFile() const { return textureFile_; }

protected:
    Sprite() = default;
    /// Anchors at the centre.
    bool init() override;

private:
    std::string textureFile_;
};

} // namespace engine
