/*
 * Decides whether a widget takes a touch and turns touch events into highlight changes, handler
 * calls and a callback. Each event goes to the ancestor widgets first, then to the widget's own
 * state and handleTouch(), and last to the callback. An abandoned touch is reported as cancelled
 * once, and the rest of it is swallowed.
 */
#include "engine/ui/Widget.h"

namespace engine {

Widget* Widget::create() { return autoreleaseAfterInit(new Widget()); }

bool Widget::init() {
    setAnchorPoint(Vec2{0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void Widget::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    onPressStateChanged();
}

void Widget::setBright(bool bright) {
    if (bright_ == bright) return;
    bright_ = bright;
    onPressStateChanged();
}

void Widget::setHighlighted(bool highlighted) {
    // Every move of a touch sets the highlight again; this limits onPressStateChanged() to real
    // changes.
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    onPressStateChanged();
}

bool Widget::containsWorldPoint(Vec2 worldPoint) const {
    const Vec2 local = convertToNodeSpace(worldPoint);
    return Rect{{0, 0}, getContentSize()}.containsPoint(local);
}

bool Widget::claimsTouchAt(Vec2 worldPoint) {
    if (!touchEnabled_ || !enabled_ || !isRunning()) return false;
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    if (!containsWorldPoint(worldPoint)) return false;
    // A widget can contain the point and still be cut off there: a button scrolled out of a
    // clipping view must not react outside that view.
    for (const Node* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isClippingEnabled()) continue;
        if (!Rect{{0, 0}, ancestor->getContentSize()}.containsPoint(ancestor->convertToNodeSpace(worldPoint))) {
            return false;
        }
    }
    return true;
}

void Widget::abandonTouch() {
    if (touchAbandoned_) return;
    // Set before the callback runs, so a nested call returns at once and Canceled is sent only
    // once.
    touchAbandoned_ = true;
    setHighlighted(false);
    RefPtr<Widget> keepAlive(this);
    if (touchCallback_) touchCallback_(this, TouchEventType::Canceled);
}

void Widget::onTouchEvent(TouchEventType type, const Touch& touch) {
    // The callback may remove this widget; keep it alive until the event is handled.
    RefPtr<Widget> keepAlive(this);
    for (Node* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        // Runs before the check below, so an ancestor that abandons the touch during a move keeps
        // that same move from the widget.
        if (auto* widget = dynamic_cast<Widget*>(ancestor)) widget->interceptTouchEvent(type, this, touch);
    }
    const bool last = type == TouchEventType::Ended || type == TouchEventType::Canceled;
    if (touchAbandoned_ && type != TouchEventType::Began) {
        // The touch is over, so the flag is cleared; its end is not reported because Canceled
        // already was.
        if (last) touchAbandoned_ = false;
        return;
    }
    touchAbandoned_ = false;
    switch (type) {
    case TouchEventType::Began:
        touchBeganPosition_ = touch.location;
        setHighlighted(true);
        break;
    case TouchEventType::Moved:
        touchMovePosition_ = touch.location;
        // Sliding off the widget drops the highlight and sliding back restores it, while the touch
        // stays with the widget.
        setHighlighted(containsWorldPoint(touch.location));
        break;
    case TouchEventType::Ended:
        touchEndPosition_ = touch.location;
        setHighlighted(false);
        break;
    case TouchEventType::Canceled:
        setHighlighted(false);
        break;
    }
    handleTouch(type, touch);
    if (touchCallback_) touchCallback_(this, type);
}

} // namespace engine
