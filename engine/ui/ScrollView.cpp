#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace engine {

ScrollView* ScrollView::create() { return autoreleaseAfterInit(new ScrollView()); }

bool ScrollView::init() {
    if (!Layout::init()) return false;
    setClippingEnabled(true);
    setTouchEnabled(true);
    inner_ = Layout::create();
    if (!inner_) return false;
    inner_->setName("InnerContainer");
    Node::addChildToTree(inner_, 0);
    return true;
}

void ScrollView::addChildToTree(Node* child, int localZOrder) {
    if (inner_ && child != inner_) {
        inner_->addChild(child, localZOrder);
        return;
    }
    Layout::addChildToTree(child, localZOrder);
}

Node* ScrollView::getChildByName(std::string_view name) const {
    if (inner_) {
        if (Node* child = inner_->getChildByName(name)) return child;
    }
    return Layout::getChildByName(name);
}

void ScrollView::setContentSize(Size size) {
    Layout::setContentSize(size);
    if (!inner_) return;
    setInnerContainerSize(inner_->getContentSize());
}

void ScrollView::setInnerContainerSize(Size size) {
    const Size viewport = getContentSize();
    inner_->setContentSize(Size{std::max(size.width, viewport.width), std::max(size.height, viewport.height)});
    scrollToTop();
}

Size ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }

Vec2 ScrollView::getInnerContainerPosition() const { return inner_->getPosition(); }

void ScrollView::setInnerContainerPosition(Vec2 position) { inner_->setPosition(clamp(position)); }

void ScrollView::scrollToTop() {
    setInnerContainerPosition(Vec2{inner_->getPositionX(), getContentSize().height - inner_->getContentSize().height});
}

void ScrollView::scrollToBottom() { setInnerContainerPosition(Vec2{inner_->getPositionX(), 0}); }

Vec2 ScrollView::clamp(Vec2 position) const {
    const Size viewport = getContentSize();
    const Size inner = inner_->getContentSize();
    const float minX = std::min(0.0f, viewport.width - inner.width);
    const float minY = std::min(0.0f, viewport.height - inner.height);
    return Vec2{std::clamp(position.x, minX, 0.0f), std::clamp(position.y, minY, 0.0f)};
}

void ScrollView::drag(TouchEventType type, const Touch& touch, Widget* sender) {
    switch (type) {
    case TouchEventType::Began:
        lastLocation_ = touch.location;
        dragging_ = false;
        return;
    case TouchEventType::Moved: {
        const Vec2 fromStart = touch.location - touch.startLocation;
        if (!dragging_ && std::hypot(fromStart.x, fromStart.y) <= kDragThreshold) return;
        if (!dragging_) {
            dragging_ = true;
            lastLocation_ = touch.startLocation;
            if (sender && sender != this) sender->abandonTouch();
        }
        Vec2 delta = touch.location - lastLocation_;
        lastLocation_ = touch.location;
        if (direction_ == Direction::None) return;
        if (direction_ == Direction::Vertical) delta.x = 0;
        if (direction_ == Direction::Horizontal) delta.y = 0;
        setInnerContainerPosition(inner_->getPosition() + delta);
        return;
    }
    case TouchEventType::Ended:
    case TouchEventType::Canceled:
        dragging_ = false;
        return;
    }
}

void ScrollView::handleTouch(TouchEventType type, const Touch& touch) { drag(type, touch, this); }

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& touch) {
    if (isTouchEnabled() && isEnabled()) drag(type, touch, sender);
}

} // namespace engine
