/*
 * Shows a picture file over the widget's content rectangle, which takes the picture's size on
 * loading unless that is switched off.
 */
#include "engine/ui/ImageView.h"

#include "engine/scene/DrawContext.h"
#include "engine/ui/ImageSizeCache.h"

namespace engine {

ImageView* ImageView::create() { return autoreleaseAfterInit(new ImageView()); }

ImageView* ImageView::create(const std::string& textureFile) {
    ImageView* view = create();
    if (view) view->loadTexture(textureFile);
    return view;
}

void ImageView::loadTexture(const std::string& textureFile) {
    textureFile_ = textureFile;
    // The file name is kept either way; switching adaptation back on resizes nothing until the
    // next loadTexture().
    if (!adaptToTexture_) return;
    ImageSizeCache::getInstance().applySize(*this, textureFile);
}

void ImageView::draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const {
    Node::draw(context, world, modulate);
    context.drawPicture(getTextureFile(), world, {{0, 0}, getContentSize()}, TextureRegion{}, modulate);
}

} // namespace engine
