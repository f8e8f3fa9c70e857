/*
 * Keeps a line of committed text plus the letters an input method is still composing, and shows
 * both, or a placeholder, in one label. Input methods act only between beginEditing() and
 * endEditing(), and focusedBox holds the one box being edited. User input reaches the text through
 * setTextNotifying(), which tells the delegate, while setText() changes it silently. Changes to
 * text, composition or style end in refreshLabel(), which rebuilds the label and then places the
 * underline from its new letters.
 */
#include "engine/ui/EditBox.h"

#include <algorithm>

#include "engine/scene/DrawContext.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

// Not retained: endEditing() and the destructor clear it, so it does not outlive the box it points
// to.
EditBox* focusedBox = nullptr;

std::string withoutLineBreaks(std::string_view text) {
    std::string result(text);
    std::erase_if(result, [](char c) { return c == '\n' || c == '\r'; });
    return result;
}

} // namespace

EditBox* EditBox::create(Size size, std::string backgroundFile) {
    EditBox* box = autoreleaseAfterInit(new EditBox());
    if (!box) return nullptr;
    box->backgroundFile_ = std::move(backgroundFile);
    box->setContentSize(size);
    return box;
}

EditBox::~EditBox() {
    if (focusedBox == this) focusedBox = nullptr;
}

EditBox* EditBox::getFocused() { return focusedBox; }

bool EditBox::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    label_ = Text::create();
    if (!label_) return false;
    label_->setAnchorPoint(Vec2{0, 0.5f});
    addChild(label_);
    compositionUnderline_ = Node::create();
    if (!compositionUnderline_) return false;
    compositionUnderline_->setVisible(false);
    // A child of the label, so the letters' positions can be used for it directly.
    label_->addChild(compositionUnderline_);
    refreshLabel();
    return true;
}

void EditBox::onContentSizeChanged() {
    if (label_) label_->setPosition(0, getContentSize().height / 2);
}

// Sets font, size, colour and string together, because the placeholder has its own size and
// colour. A composition alone is enough to hide the placeholder, even while no text is committed.
void EditBox::refreshLabel() {
    if (!label_) return;
    const bool showPlaceholder = text_.empty() && composition_.empty();
    label_->setFontName(fontName_);
    label_->setFontSize(showPlaceholder ? placeholderFontSize_ : fontSize_);
    label_->setTextColor(showPlaceholder ? placeholderColor_ : fontColor_);
    label_->setString(showPlaceholder ? placeholder_ : text_ + composition_);
    placeCompositionUnderline();
}

void EditBox::placeCompositionUnderline() {
    if (!compositionUnderline_) return;
    compositionUnderline_->setVisible(false);
    if (composition_.empty()) return;
    // Spans the composed letters (which come after the committed ones), just below their baseline.
    const int first = utf8::length(text_);
    // Letters first up to, but not including, end are the composed ones: with "ab" committed and
    // "cd" composed, these are indexes 2 and 3.
    const int end = first + utf8::length(composition_);
    float left = 0, right = 0, bottom = 0;
    bool found = false;
    for (int index = first; index < end; ++index) {
        const TextGlyph* glyph = label_->getLetter(index);
        // A letter may have no glyph; it is left out of the span.
        if (!glyph) continue;
        const float glyphRight = glyph->getPositionX() + glyph->getContentSize().width;
        left = found ? std::min(left, glyph->getPositionX()) : glyph->getPositionX();
        right = found ? std::max(right, glyphRight) : glyphRight;
        bottom = glyph->getPositionY();
        found = true;
    }
    if (!found) return;
    // A twelfth of the font size but at least 1: size 24 gives 2, size 6 gives 1.
    const float thickness = std::max(1.0f, fontSize_ / 12);
    const float lineHeight = label_->getEffectiveLineHeight();
    compositionUnderline_->setPosition(left, bottom + lineHeight * 0.05f);
    compositionUnderline_->setContentSize(Size{right - left, thickness});
    compositionUnderline_->setFillColor(fontColor_);
    compositionUnderline_->setVisible(true);
}

void EditBox::setText(std::string text) {
    text_ = withoutLineBreaks(text);
    // A limit of 0 or less means no limit.
    if (maxLength_ > 0) text_ = utf8::truncate(text_, maxLength_);
    refreshLabel();
}

// Cleans and cuts the text before comparing, so input that the limit swallows whole neither
// redraws the label nor reaches the delegate.
void EditBox::setTextNotifying(std::string text) {
    text = withoutLineBreaks(text);
    if (maxLength_ > 0) text = utf8::truncate(text, maxLength_);
    if (text == text_) return;
    text_ = std::move(text);
    refreshLabel();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::setMaxLength(int characters) {
    maxLength_ = characters;
    // Text that is already too long is cut through setText(), so the delegate is not told.
    if (maxLength_ > 0 && utf8::length(text_) > maxLength_) setText(text_);
}

void EditBox::setPlaceHolder(std::string text) {
    placeholder_ = std::move(text);
    refreshLabel();
}

void EditBox::setPlaceholderFontSize(float size) {
    placeholderFontSize_ = size;
    refreshLabel();
}

void EditBox::setPlaceholderFontColor(Color4B color) {
    placeholderColor_ = color;
    refreshLabel();
}

void EditBox::setFontName(std::string fontName) {
    fontName_ = std::move(fontName);
    refreshLabel();
}

void EditBox::setFontSize(float size) {
    fontSize_ = size;
    refreshLabel();
}

void EditBox::setFontColor(Color4B color) {
    fontColor_ = color;
    refreshLabel();
}

void EditBox::beginEditing() {
    if (editing_) return;
    // The other box ends first, so its delegate hears the end before this one hears the beginning.
    // endEditing() also clears focusedBox, which is why it is set only afterwards.
    if (focusedBox && focusedBox != this) focusedBox->endEditing();
    editing_ = true;
    focusedBox = this;
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::insertText(std::string_view utf8Text) {
    if (!editing_) return;
    const bool wasComposing = !composition_.empty();
    // Cleared before the text changes, so the refresh does not show the composed letters next to
    // their committed form.
    composition_.clear();
    const std::string before = text_;
    setTextNotifying(text_ + std::string(utf8Text));
    // The committed text may change nothing (the limit); the composition still goes.
    if (wasComposing && text_ == before) refreshLabel();
}

// Replaces the whole composition rather than adding to it. maxLength_ is not applied here, only
// once the letters are committed, so the label can show more than the limit for a while.
void EditBox::setComposition(std::string_view utf8Text) {
    if (!editing_) return;
    std::string composition = withoutLineBreaks(utf8Text);
    if (composition == composition_) return;
    composition_ = std::move(composition);
    refreshLabel();
}

void EditBox::deleteBackward() {
    // While composing, the keys belong to the input method.
    if (!editing_ || text_.empty() || !composition_.empty()) return;
    setTextNotifying(utf8::removeLast(text_));
}

void EditBox::confirm() {
    // During a composition the confirm key is left to the input method.
    if (!editing_ || !composition_.empty()) return;
    // The delegate may release the box when editing ends, and it is still needed for the
    // editBoxReturn call.
    RefPtr<EditBox> keepAlive(this);
    endEditing();
    if (delegate_) delegate_->editBoxReturn(this);
}

void EditBox::endEditing() {
    if (!editing_) return;
    // Cleared first, so a nested call returns at once and the delegate hears of the end once.
    editing_ = false;
    if (!composition_.empty()) {
        // Unfinished letters are dropped, not committed.
        composition_.clear();
        refreshLabel();
    }
    if (focusedBox == this) focusedBox = nullptr;
    // Called last, when the box has already given up focus, so the delegate may start editing
    // another box from here.
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void EditBox::handleTouch(TouchEventType type, const Touch&) {
    // Ended arrives only for a release inside the box; dragging off it does not start editing.
    if (type == TouchEventType::Ended) beginEditing();
}

void EditBox::onExit() {
    // A box leaving the scene must not keep the focus, or typing would still go to it.
    endEditing();
    Widget::onExit();
}

void EditBox::draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const {
    Node::draw(context, world, modulate);
    context.drawPicture(getBackgroundFile(), world, {{0, 0}, getContentSize()}, TextureRegion{}, modulate);
}

} // namespace engine
