#pragma once
// The base of every touchable control.
//
// A widget claims a touch that begins inside its content rectangle while it
// is touch enabled, enabled, visible with all its ancestors, and inside every
// clipping ancestor (see TouchDispatcher.h for routing and swallowing). The
// touch-event callback then gets Began, any Moved, and Ended when the touch
// is released inside the widget or Canceled when it is released outside.
// Widgets cascade opacity and colour to their children by default.
// "Bright" is the visual normal state (false draws the disabled look);
// "highlighted" is true while a claimed touch is down inside the widget.
// A scroll view that starts dragging from a touch on one of its widgets
// cancels that touch for the widget (it gets Canceled, then nothing more).

#include <functional>

#include "engine/scene/Node.h"
#include "engine/scene/TouchTarget.h"

namespace engine {

class Widget : public Node, public TouchTarget {
public:
    using TouchCallback = std::function<void(Widget* sender, TouchEventType type)>;

    /// An empty widget, not touch enabled. Autoreleased.
    static Widget* create();
    std::string_view getTypeName() const override { return "Widget"; }

    /// Replaces the touch-event callback (one per widget).
    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
    bool isSwallowTouches() const { return swallowTouches_; }
    /// A disabled widget takes no touches and looks disabled.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    virtual void setBright(bool bright);
    bool isBright() const { return bright_; }
    bool isHighlighted() const { return highlighted_; }

    /// Ends the current touch for this widget with Canceled; its remaining phases are ignored.
    void abandonTouch();

    Vec2 getTouchBeganPosition() const { return touchBeganPosition_; }
    Vec2 getTouchMovePosition() const { return touchMovePosition_; }
    Vec2 getTouchEndPosition() const { return touchEndPosition_; }

    // TouchTarget
    TouchTarget* asTouchTarget() override { return this; }
    bool claimsTouchAt(Vec2 worldPoint) override;
    bool containsWorldPoint(Vec2 worldPoint) const override;
    bool isSwallowingTouches() const override { return swallowTouches_; }
    void onTouchEvent(TouchEventType type, const Touch& touch) override;

protected:
    Widget() = default;
    bool init() override;
    /// Runs when the highlighted or bright state changes (buttons swap textures).
    virtual void onPressStateChanged() {}
    /// Hook for subclasses that react to touches themselves (scroll views, edit boxes).
    virtual void handleTouch(TouchEventType, const Touch&) {}
    void setHighlighted(bool highlighted);
    /// Sees the touches of descendant widgets before they do (scroll views start dragging from them).
    virtual void interceptTouchEvent(TouchEventType, Widget* /*sender*/, const Touch&) {}

private:
    TouchCallback touchCallback_;
    bool touchEnabled_ = false;
    bool swallowTouches_ = true;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool touchAbandoned_ = false;
    Vec2 touchBeganPosition_;
    Vec2 touchMovePosition_;
    Vec2 touchEndPosition_;
};

} // namespace engine
