/*
 * Draws a picture stretched over the node's content rectangle. Setting a texture stores its path
 * for drawing and applies the picture's size to the node at once, so a custom content size has to
 * be set after the texture.
 */
#include "engine/ui/Sprite.h"

#include "engine/scene/DrawContext.h"
#include "engine/ui/ImageSizeCache.h"

namespace engine {

Sprite* Sprite::create() { return autoreleaseAfterInit(new Sprite()); }

bool Sprite::init() {
    setAnchorPoint(Vec2{0.5f, 0.5f});
    return true;
}

Sprite* Sprite::create(const std::string& textureFile) {
    Sprite* sprite = create();
    if (sprite) sprite->setTexture(textureFile);
    return sprite;
}

void Sprite::setTexture(const std::string& textureFile) {
    textureFile_ = textureFile;
    ImageSizeCache::getInstance().applySize(*this, textureFile);
}

void Sprite::draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const {
    Node::draw(context, world, modulate);
    context.drawPicture(getTextureFile(), world, {{0, 0}, getContentSize()}, TextureRegion{}, modulate);
}

} // namespace engine
