#pragma once
// A single-line text input.
//
// A tap on the box starts editing (editBoxEditingDidBegin) and makes it the
// focused box; the desktop feeds keyboard input to getFocused(): insertText()
// for typed text, deleteBackward() for backspace, confirm() for return. Text is
// capped at getMaxLength() characters (UTF-8 characters, not bytes), line breaks
// are dropped. Each change calls editBoxTextChanged. confirm() ends editing
// (editBoxEditingDidEnd, then editBoxReturn); endEditing() (a tap elsewhere)
// ends it with editBoxEditingDidEnd only.
//
// Drawing: the box fills its content rectangle with the background picture
// (if any); its label child shows the text in the font colour, or the
// placeholder in the placeholder colour when the text is empty.

#include <string>

#include "engine/ui/EditBoxDelegate.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

namespace engine {

class EditBox : public Widget {
public:
    /// Autoreleased; `backgroundFile` may be empty.
    static EditBox* create(Size size, std::string backgroundFile = "");
    std::string_view getTypeName() const override { return "EditBox"; }
    void draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const override;

    void setText(std::string text);
    const std::string& getText() const { return text_; }
    /// Characters; 0 or less = no limit.
    void setMaxLength(int characters);
    int getMaxLength() const { return maxLength_; }
    void setPlaceHolder(std::string text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceholderFontSize(float size);
    void setPlaceholderFontColor(Color4B color);
    void setFontName(std::string fontName);
    void setFontSize(float size);
    void setFontColor(Color4B color);
    Color4B getFontColor() const { return fontColor_; }
    const std::string& getBackgroundFile() const { return backgroundFile_; }
    /// Not owned; must outlive the box or be reset to null.
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    /// The label showing the text or placeholder.
    Text* getLabel() const { return label_; }

    void beginEditing();
    void insertText(std::string_view utf8);
    void deleteBackward();
    void confirm();
    void endEditing();
    bool isEditing() const { return editing_; }
    /// The box being edited, or null.
    static EditBox* getFocused();

    void onExit() override;

protected:
    EditBox() = default;
    ~EditBox() override;
    bool init() override;
    void handleTouch(TouchEventType type, const Touch& touch) override;
    void onContentSizeChanged() override;

private:
    void refreshLabel();
    void setTextNotifying(std::string text);

    std::string text_;
    std::string placeholder_;
    std::string backgroundFile_;
    std::string fontName_;
    float fontSize_ = font_config::kDefaultFontSize;
    float placeholderFontSize_ = font_config::kDefaultFontSize;
    Color4B fontColor_{255, 255, 255, 255};
    Color4B placeholderColor_{166, 166, 166, 255};
    int maxLength_ = 0;
    EditBoxDelegate* delegate_ = nullptr;
    Text* label_ = nullptr;
    bool editing_ = false;
};

} // namespace engine
