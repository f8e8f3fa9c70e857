#pragma once
// A clipped viewport over a larger inner container. Children added to the
// scroll view go into the inner container (and are found there by name).
// Dragging (a touch the scroll view claimed) moves the inner container along
// the scroll direction, kept inside the viewport: its bottom-left may go no
// further than (viewport - inner size) and no further than (0, 0).
// The initial offset shows the top of the inner container. A drag that
// starts on a widget inside the scroll view scrolls once it has moved more
// than kDragThreshold points; the widget's touch is then cancelled.
// Touch enabled and clipping by default.

#include "engine/ui/Layout.h"

namespace engine {

class ScrollView : public Layout {
public:
    enum class Direction { None, Vertical, Horizontal, Both };

    static constexpr float kDragThreshold = 10;

    static ScrollView* create();
    std::string_view getTypeName() const override { return "ScrollView"; }

    Layout* getInnerContainer() const { return inner_; }
    /// Never smaller than the viewport. Shows the top of the container afterwards.
    void setInnerContainerSize(Size size);
    Size getInnerContainerSize() const;
    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    /// Position of the inner container's bottom-left corner in the viewport.
    Vec2 getInnerContainerPosition() const;
    void setInnerContainerPosition(Vec2 position);
    void scrollToTop();
    void scrollToBottom();

    Node* getChildByName(std::string_view name) const override;
    void setContentSize(Size size) override;

protected:
    ScrollView() = default;
    bool init() override;
    void addChildToTree(Node* child, int localZOrder) override;
    void handleTouch(TouchEventType type, const Touch& touch) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& touch) override;

private:
    Vec2 clamp(Vec2 position) const;
    /// One drag step; safe to call twice for the same event (own touch and a child's).
    void drag(TouchEventType type, const Touch& touch, Widget* sender);

    Layout* inner_ = nullptr;
    Direction direction_ = Direction::Vertical;
    Vec2 lastLocation_;
    bool dragging_ = false;
};

} // namespace engine
