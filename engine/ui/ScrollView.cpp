/*
 * Scrolls a clipped inner container by finger, by fling and by wheel. motion_ holds the state:
 * drag() enters Dragging, letGo() turns that into Gliding or rest, and scrollByWheel() enters
 * Wheeling. Outside Resting, a single timer calls step(), which samples the drag or moves the
 * content through glide() or easeToWheelTarget(). Position changes go through moveTo(), which also
 * sends the scroll and end events. The y axis points up, so y = 0 shows the bottom of the content
 * and the lowest y shows its top.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/scene/TouchDispatcher.h"

namespace engine {
namespace {

constexpr std::string_view kMotionKey = "ScrollView.motion";
/// The time a drag's last, not yet sampled movement is taken to have lasted.
constexpr float kAssumedFrameSeconds = 1.0f / 60.0f;
/// Past an end, a drag moves the content at this fraction of the finger's pace.
constexpr float kOverscrollResistance = 0.5f;
/// Closer than this to its end (points), slow bounced content snaps onto it.
constexpr float kSnapDistance = 0.5f;

float length(Vec2 v) { return std::hypot(v.x, v.y); }

// Starts at the node itself, and with nested lists finds the innermost one.
ScrollView* enclosingScrollView(Node* node) {
    for (; node; node = node->getParent()) {
        if (auto* view = dynamic_cast<ScrollView*>(node)) return view;
    }
    return nullptr;
}

} // namespace

ScrollView* ScrollView::create() { return autoreleaseAfterInit(new ScrollView()); }

bool ScrollView::init() {
    if (!Layout::init()) return false;
    setClippingEnabled(true);
    setTouchEnabled(true);
    inner_ = Layout::create();
    if (!inner_) return false;
    inner_->setName("InnerContainer");
    // Goes straight to Node, past the override below that passes children on to the inner
    // container.
    Node::addChildToTree(inner_, 0);
    return true;
}

// Children added from outside become content and move with it. Only the container itself, or a
// child added before it exists, is attached to the view directly.
void ScrollView::addChildToTree(Node* child, int localZOrder) {
    if (inner_ && child != inner_) {
        inner_->addChild(child, localZOrder);
        return;
    }
    Layout::addChildToTree(child, localZOrder);
}

// Content comes first, matching where addChildToTree() puts children; the view's own children,
// such as the container, are found after that.
Node* ScrollView::getChildByName(std::string_view name) const {
    if (inner_) {
        if (Node* child = inner_->getChildByName(name)) return child;
    }
    return Layout::getChildByName(name);
}

void ScrollView::setContentSize(Size size) {
    Layout::setContentSize(size);
    // The size can be set before init() has made the container. Afterwards the container's size is
    // applied again, so that it still covers the new viewport, which also scrolls to the top.
    if (!inner_) return;
    setInnerContainerSize(inner_->getContentSize());
}

// motion_ has to return to Resting here, because startMotion() schedules the timer only from that
// state; otherwise a view used again after cleanup would not move by itself.
void ScrollView::cleanup() {
    // Cleanup removes the motion timer; the content stays where it is.
    motion_ = Motion::Resting;
    velocity_ = {};
    dragSamples_.clear();
    unsampledMove_ = {};
    Layout::cleanup();
}

// The container is never made smaller than the viewport: in a 400 x 300 view, a size of 200 x 900
// becomes 400 x 900. Each call jumps to the top, here y = -600.
void ScrollView::setInnerContainerSize(Size size) {
    const Size viewport = getContentSize();
    inner_->setContentSize(Size{std::max(size.width, viewport.width), std::max(size.height, viewport.height)});
    scrollToTop();
}

Size ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }

Vec2 ScrollView::getInnerContainerPosition() const { return inner_->getPosition(); }

void ScrollView::setInnerContainerPosition(Vec2 position) {
    // A glide or wheel motion would carry the content away from the new position at the next step,
    // so it ends here, without the Ended event that rest() sends. A drag goes on from the new
    // place.
    if (motion_ == Motion::Gliding || motion_ == Motion::Wheeling) {
        motion_ = Motion::Resting;
        velocity_ = {};
        unschedule(kMotionKey);
    }
    moveTo(clamp(position));
}

void ScrollView::scrollToTop() {
    setInnerContainerPosition(Vec2{inner_->getPositionX(), getContentSize().height - inner_->getContentSize().height});
}

void ScrollView::scrollToBottom() { setInnerContainerPosition(Vec2{inner_->getPositionX(), 0}); }

// Gives the nearest position without a gap at an end. With a viewport 400 high and content 1000
// high, y may run from -600 to 0. The min with 0 keeps the lower bound from passing the upper one,
// which std::clamp requires. Comparing a position with its clamped value tells whether it lies
// past an end.
Vec2 ScrollView::clamp(Vec2 position) const {
    const Size viewport = getContentSize();
    const Size inner = inner_->getContentSize();
    const float minX = std::min(0.0f, viewport.width - inner.width);
    const float minY = std::min(0.0f, viewport.height - inner.height);
    return Vec2{std::clamp(position.x, minX, 0.0f), std::clamp(position.y, minY, 0.0f)};
}

Vec2 ScrollView::alongDirection(Vec2 delta) const {
    const bool horizontal = direction_ == Direction::Horizontal || direction_ == Direction::Both;
    const bool vertical = direction_ == Direction::Vertical || direction_ == Direction::Both;
    return Vec2{horizontal ? delta.x : 0, vertical ? delta.y : 0};
}

// Handles touches on the view itself and those that began on a child widget. Until the finger has
// moved more than kDragThreshold the touch still belongs to the sender, so a tap on a button in
// the list works.
void ScrollView::drag(TouchEventType type, const Touch& touch, Widget* sender) {
    switch (type) {
    case TouchEventType::Began:
        lastLocation_ = touch.location;
        dragging_ = false;
        // The finger catches gliding content; it is let go (or springs back) on release.
        if (motion_ == Motion::Gliding || motion_ == Motion::Wheeling) {
            velocity_ = {};
            startMotion(Motion::Dragging);
        }
        return;
    case TouchEventType::Moved: {
        const Vec2 fromStart = touch.location - touch.startLocation;
        if (!dragging_ && std::hypot(fromStart.x, fromStart.y) <= kDragThreshold) return;
        if (!dragging_) {
            dragging_ = true;
            // Measured from the start of the touch, so the distance spent reaching the threshold
            // is not lost and the content stays under the finger.
            lastLocation_ = touch.startLocation;
            if (motion_ != Motion::Dragging) startMotion(Motion::Dragging);
            // From here on the touch is a scroll, so the child gives it up. The view itself must
            // not, as it is still following the finger.
            if (sender && sender != this) sender->abandonTouch();
        }
        const Vec2 delta = touch.location - lastLocation_;
        lastLocation_ = touch.location;
        dragBy(delta);
        return;
    }
    case TouchEventType::Ended:
    case TouchEventType::Canceled:
        dragging_ = false;
        // Tests motion_, not dragging_: a glide caught by a finger that never moved is in Dragging
        // too and has to be released.
        if (motion_ == Motion::Dragging) letGo();
        return;
    }
}

void ScrollView::dragBy(Vec2 delta) {
    delta = alongDirection(delta);
    if (delta == Vec2{}) return;
    // Counts the finger's own movement, before resistance or clamping, so the release speed
    // reflects the finger.
    unsampledMove_ = unsampledMove_ + delta;
    const Vec2 current = inner_->getPosition();
    Vec2 target = current + delta;
    if (!bounceEnabled_) {
        moveTo(clamp(target));
        return;
    }
    // Past an end the content follows the finger at a reduced pace, up to a limit.
    const Vec2 currentEnd = clamp(current);
    const Vec2 targetEnd = clamp(target);
    const Size viewport = getContentSize();
    // One axis. A step wholly inside the ends passes unchanged; one that starts or finishes past
    // an end is halved as a whole. With the end at 0, going from 0 to 20 lands on 10, and going
    // back from 10 to -5 lands on 2.5. The end is taken from whichever side lies outside, and the
    // limit bounds the distance from it.
    const auto resist = [](float from, float to, float fromEnd, float toEnd, float limit) {
        if (to == toEnd && from == fromEnd) return to;
        const float resisted = from + (to - from) * kOverscrollResistance;
        const float end = to == toEnd ? fromEnd : toEnd;
        return std::clamp(resisted, end - limit, end + limit);
    };
    target.x = resist(current.x, target.x, currentEnd.x, targetEnd.x, viewport.width * kMaxOverscroll);
    target.y = resist(current.y, target.y, currentEnd.y, targetEnd.y, viewport.height * kMaxOverscroll);
    moveTo(target);
}

void ScrollView::letGo() {
    Vec2 moved = unsampledMove_;
    float seconds = 0;
    for (const DragSample& sample : dragSamples_) {
        moved = moved + sample.moved;
        seconds += sample.seconds;
    }
    dragSamples_.clear();
    unsampledMove_ = {};
    // Average speed over the recent samples: 30 points in 0.1 s give 300 points per second. A
    // flick released before a sample was taken counts as one assumed frame, so 12 points give 720
    // and nothing is divided by zero.
    velocity_ = alongDirection(moved * (1.0f / std::max(seconds, kAssumedFrameSeconds)));
    const Vec2 position = inner_->getPosition();
    // Slow content may rest only inside its ends. Past an end it glides with zero velocity, so
    // that the spring brings it back.
    if (length(velocity_) < kRestSpeed && clamp(position) == position) {
        rest();
        return;
    }
    if (length(velocity_) < kRestSpeed) velocity_ = {};
    startMotion(Motion::Gliding);
}

void ScrollView::startMotion(Motion motion) {
    // The timer runs already in the other states; a change between them only switches what step()
    // does.
    if (motion_ == Motion::Resting) schedule([this](float seconds) { step(seconds); }, 0, std::string(kMotionKey));
    motion_ = motion;
}

// The state is settled before the event goes out, so a callback sees a resting view and can start
// a new motion.
void ScrollView::rest() {
    motion_ = Motion::Resting;
    velocity_ = {};
    bouncingX_ = false;
    bouncingY_ = false;
    unschedule(kMotionKey);
    notify(Event::Ended);
}

void ScrollView::step(float seconds) {
    if (motion_ == Motion::Dragging) {
        // A sample is taken even when the finger did not move, so holding still before letting go
        // lowers the release speed.
        dragSamples_.push_back({seconds, unsampledMove_});
        unsampledMove_ = {};
        float window = 0;
        for (const DragSample& sample : dragSamples_)
            window += sample.seconds;
        // Drops the oldest sample only while the others still cover the window. If the window were
        // 0.1 s and frames took 0.03 s, four samples would stay, because three cover just 0.09 s.
        // One sample is kept however long its frame was.
        while (dragSamples_.size() > 1 && window - dragSamples_.front().seconds >= kVelocityWindow) {
            window -= dragSamples_.front().seconds;
            dragSamples_.erase(dragSamples_.begin());
        }
        return;
    }
    if (motion_ == Motion::Gliding) glide(seconds);
    if (motion_ == Motion::Wheeling) easeToWheelTarget(seconds);
}

void ScrollView::glide(float seconds) {
    const Vec2 position = inner_->getPosition();
    const Vec2 end = clamp(position);
    // Critical damping for a unit mass: the quickest return to the end that does not swing around
    // it.
    const float damping = 2 * std::sqrt(kSpringStiffness);
    // One axis: a spring past an end, friction inside.
    const auto advance = [&](float& p, float& v, float e, bool& bouncing, Event bounceLow, Event bounceHigh) {
        const float offset = p - e;
        if (bounceEnabled_ && offset != 0) {
            // The flag makes a bounce send one event, not one per frame; it is cleared once the
            // axis is back inside.
            if (!bouncing) {
                bouncing = true;
                notify(offset < 0 ? bounceLow : bounceHigh);
            }
            v += (-kSpringStiffness * offset - damping * v) * seconds;
            p += v * seconds;
            // A finite time step can still overshoot the end, so crossing it counts as arrival and
            // the content snaps onto it.
            const bool crossedBack = (p - e > 0) != (offset > 0);
            if (crossedBack || (std::abs(p - e) < kSnapDistance && std::abs(v) < kRestSpeed)) {
                p = e;
                v = 0;
            }
            return;
        }
        bouncing = false;
        // The exponential makes the slowdown depend on elapsed time, not on frame rate: two short
        // steps reduce the speed as much as one of their combined length.
        v *= std::exp(-kFriction * seconds);
        if (std::abs(v) < kRestSpeed) v = 0;
        p += v * seconds;
    };
    Vec2 next = position;
    advance(next.x, velocity_.x, end.x, bouncingX_, Event::BounceRight, Event::BounceLeft);
    advance(next.y, velocity_.y, end.y, bouncingY_, Event::BounceTop, Event::BounceBottom);
    if (!bounceEnabled_) {
        // Clamped ends stop the glide along that axis.
        const Vec2 clamped = clamp(next);
        if (clamped.x != next.x) velocity_.x = 0;
        if (clamped.y != next.y) velocity_.y = 0;
        next = clamped;
    }
    moveTo(next);
    // Both axes have to be finished: one may still spring back while the other stands still.
    if (velocity_ == Vec2{} && clamp(next) == next) rest();
}

// End events fire on arrival only. With y running from -600 to 0, a move from -590 to -600 sends
// ScrolledToTop, and going on to -610 does not. An unchanged position sends nothing.
void ScrollView::moveTo(Vec2 position) {
    const Vec2 before = inner_->getPosition();
    if (position == before) return;
    inner_->setPosition(position);
    notify(Event::Scrolling);
    const Size viewport = getContentSize();
    const Size inner = inner_->getContentSize();
    const float minX = std::min(0.0f, viewport.width - inner.width);
    const float minY = std::min(0.0f, viewport.height - inner.height);
    if (position.y <= minY && before.y > minY) notify(Event::ScrolledToTop);
    if (position.y >= 0 && before.y < 0) notify(Event::ScrolledToBottom);
    if (position.x >= 0 && before.x < 0) notify(Event::ScrolledToLeft);
    if (position.x <= minX && before.x > minX) notify(Event::ScrolledToRight);
}

void ScrollView::notify(Event event) {
    if (!eventCallback_) return;
    // The callback may remove the view from its parent; this reference keeps it alive until the
    // callback has returned.
    RefPtr<ScrollView> keepAlive(this);
    eventCallback_(this, event);
}

void ScrollView::scrollByWheel(Vec2 notches) {
    if (dragging_ || direction_ == Direction::None) return;
    // Rolling towards the top lowers y, since the top of the content is at the lowest y.
    Vec2 delta{-notches.x * kWheelStep, -notches.y * kWheelStep};
    // A plain wheel on a sideways list: rolling towards the top goes towards its left end.
    if (direction_ == Direction::Horizontal && notches.x == 0) delta.x = notches.y * kWheelStep;
    delta = alongDirection(delta);
    if (delta == Vec2{}) return;
    // Notches add up while the content is still on its way; a wheel takes over from a glide.
    const Vec2 from = motion_ == Motion::Wheeling ? wheelTarget_ : clamp(inner_->getPosition());
    wheelTarget_ = clamp(from + delta);
    velocity_ = {};
    startMotion(Motion::Wheeling);
}

void ScrollView::easeToWheelTarget(float seconds) {
    const Vec2 position = inner_->getPosition();
    const Vec2 toGo = wheelTarget_ - position;
    // Covers a fixed share of the remaining way per unit of time: when the exponent is -0.2, 100
    // points to go shrink by about 18. This alone would never quite arrive, hence the snap below.
    Vec2 next = position + toGo * (1 - std::exp(-kWheelEasing * seconds));
    const bool arrived = length(wheelTarget_ - next) < kSnapDistance;
    if (arrived) next = wheelTarget_;
    moveTo(next);
    if (arrived) rest();
}

ScrollView* ScrollView::findAt(Node* root, Vec2 worldPoint) {
    if (!root) return nullptr;
    // The wheel goes where a touch would: to the list that holds the topmost claimer. A popup's
    // shield above the lists swallows the point and holds no list, so the wheel goes nowhere.
    std::vector<Node*> claimers;
    TouchDispatcher::getInstance().findClaimers(*root, worldPoint, claimers);
    for (Node* claimer : claimers) {
        if (ScrollView* view = enclosingScrollView(claimer)) return view;
    }
    return nullptr;
}

// Passing the view as its own sender keeps drag() from abandoning this touch.
void ScrollView::handleTouch(TouchEventType type, const Touch& touch) { drag(type, touch, this); }

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& touch) {
    // The touch belongs to a child here, so the view's own switches are checked before it scrolls.
    if (isTouchEnabled() && isEnabled()) drag(type, touch, sender);
}

} // namespace engine
