/*
 * Chooses one of three textures from the widget's state at each draw and keeps an optional title
 * label centred on top. The label is made by getTitleRenderer(), which the title setters go
 * through, so setting any title property creates it. Reading the title does not create it.
 */
#include "engine/ui/Button.h"

#include "engine/scene/DrawContext.h"
#include "engine/ui/ImageSizeCache.h"

namespace engine {

Button* Button::create() { return autoreleaseAfterInit(new Button()); }

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    Button* button = create();
    if (button) button->loadTextures(normal, pressed, disabled);
    return button;
}

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    loadTextureNormal(normal);
    pressedTexture_ = pressed;
    disabledTexture_ = disabled;
}

void Button::loadTextureNormal(const std::string& file) {
    normalTexture_ = file;
    // With adapting switched off the file name is still stored, but the button keeps its size.
    if (!adaptToTexture_) return;
    ImageSizeCache::getInstance().applySize(*this, file);
}

const std::string& Button::getCurrentTextureFile() const {
    // The disabled look wins over the pressed one. If the matching file name is empty the choice
    // falls through, so a disabled, highlighted button with no disabled texture shows its pressed
    // one.
    if ((!isEnabled() || !isBright()) && !disabledTexture_.empty()) return disabledTexture_;
    if (isHighlighted() && !pressedTexture_.empty()) return pressedTexture_;
    return normalTexture_;
}

Text* Button::getTitleRenderer() {
    if (!title_) {
        title_ = Text::create();
        if (!title_) return nullptr;
        title_->setTextHorizontalAlignment(TextHAlignment::Center);
        addChild(title_);
        // The button's size has not changed here, so the hook is called by hand to centre the new
        // label.
        onContentSizeChanged();
    }
    return title_;
}

void Button::onContentSizeChanged() {
    // The size can change before a title exists, and then there is nothing to place.
    if (title_) title_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
}

void Button::setTitleText(std::string text) {
    if (Text* title = getTitleRenderer()) title->setString(std::move(text));
}

std::string Button::getTitleText() const { return title_ ? title_->getString() : std::string(); }

void Button::setTitleFontName(std::string fontName) {
    if (Text* title = getTitleRenderer()) title->setFontName(std::move(fontName));
}

void Button::setTitleFontSize(float size) {
    if (Text* title = getTitleRenderer()) title->setFontSize(size);
}

void Button::setTitleColor(Color4B color) {
    if (Text* title = getTitleRenderer()) title->setTextColor(color);
}

void Button::draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const {
    Node::draw(context, world, modulate);
    // Drawn after Node::draw, so the texture lies over whatever that paints.
    context.drawPicture(getCurrentTextureFile(), world, {{0, 0}, getContentSize()}, TextureRegion{}, modulate);
}

} // namespace engine
