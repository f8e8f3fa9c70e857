#pragma once
// A push button with a normal, a pressed and a disabled texture and an
// optional title label (a Text child, created on first use).
//
// getCurrentTextureFile() is what a renderer draws: the disabled texture when
// the button is disabled or not bright (and one exists), the pressed texture
// while highlighted (and one exists), else the normal one. Touch enabled by
// default. Loading the normal texture takes its size unless a size was set
// with ignoreContentAdaptWithSize(false).

#include <string>

#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

namespace engine {

class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "");
    std::string_view getTypeName() const override { return "Button"; }
    void draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const override;

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled);
    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file) { pressedTexture_ = file; }
    void loadTextureDisabled(const std::string& file) { disabledTexture_ = file; }
    const std::string& getNormalTextureFile() const { return normalTexture_; }
    const std::string& getPressedTextureFile() const { return pressedTexture_; }
    const std::string& getDisabledTextureFile() const { return disabledTexture_; }
    const std::string& getCurrentTextureFile() const;
    void ignoreContentAdaptWithSize(bool adapt) { adaptToTexture_ = adapt; }

    /// The title label, centred on the button; created on first call.
    Text* getTitleRenderer();
    void setTitleText(std::string text);
    std::string getTitleText() const;
    void setTitleFontName(std::string fontName);
    void setTitleFontSize(float size);
    void setTitleColor(Color4B color);

protected:
    Button() = default;
    bool init() override;
    void onContentSizeChanged() override;

private:
    std::string normalTexture_;
    std::string pressedTexture_;
    std::string disabledTexture_;
    bool adaptToTexture_ = true;
    Text* title_ = nullptr;
};

} // namespace engine
