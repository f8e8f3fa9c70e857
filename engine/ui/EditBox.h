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
// Composition: while the player composes text in an input method (kana
// being turned into kanji), setComposition() shows the text being composed
// after the committed text, underlined in the font colour; it is not part of
// getText() and sends no editBoxTextChanged. The committed text that follows
// (insertText) replaces it; an empty composition, or the end of editing,
// takes it away. The length limit applies to what is committed. While a
// composition shows, deleteBackward() and confirm() do nothing: Backspace and
// Return belong to the input method then (a Return commits the composition).
//
// Drawing: the box fills its content rectangle with the background picture
// (if any); its label child shows the text (and composition) in the font
// colour, or the placeholder in the placeholder colour when both are empty.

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
    /// Committed text: replaces any composition, then is appended (up to the limit).
    void insertText(std::string_view utf8);
    /// The input method's text being composed; empty ends the composition. Ignored unless editing.
    void setComposition(std::string_view utf8);
    const std::string& getComposition() const { return composition_; }
    /// The underline under the composition (hidden when there is none); a child of the label.
    Node* getCompositionUnderline() const { return compositionUnderline_; }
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
    void placeCompositionUnderline();
    void setTextNotifying(std::string text);

    std::string text_;
    std::string composition_;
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
    Node* compositionUnderline_ = nullptr;
    bool editing_ = false;
};

} // namespace engine
