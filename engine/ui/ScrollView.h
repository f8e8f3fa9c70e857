#pragma once
// A clipped viewport over a larger inner container. Children added to the
// scroll view go into the inner container (and are found there by name).
//
// Position. The inner container's bottom-left corner sits at
// getInnerContainerPosition() in the viewport; at rest it is kept inside
// the viewport: no further than (viewport - inner size) and no further than
// (0, 0). The initial offset shows the top of the inner container.
//
// Dragging. A touch the scroll view claimed moves the inner container along
// the scroll direction. A drag that starts on a widget inside the scroll view
// scrolls once it has moved more than kDragThreshold points; the widget's
// touch is then cancelled.
//
// Inertia. Released while moving, the content glides on at the speed of the
// last kVelocityWindow seconds of the drag and slows down by kFriction per
// second (exponentially; a fling of v points per second travels about
// v / kFriction points). Motion advances with the frames (the Director's
// frame time), so a test that steps frames sees exactly the same glide.
// A new touch catches the gliding content.
//
// Ends. Clamped by default: a glide stops at the end it reaches. With
// setBounceEnabled(true) the content follows the finger past an end at half
// the finger's pace (at most kMaxOverscroll of the viewport), a glide
// carries on past it, and a critically damped spring pulls it back to the end
// (settled in about 0.4 s).
//
// Mouse wheel. scrollByWheel() glides the content kWheelStep points per notch,
// easing into place (kWheelEasing per second; notches add up), never past an
// end. The desktop sends the wheel to the scroll view under the pointer (see
// findAt). A vertical wheel scrolls a horizontal-only view sideways.
//
// Events (setScrollEventListener): Scrolling on every move; ScrolledToTop /
// Bottom / Left / Right when the content arrives at that end; BounceTop /
// Bottom / Left / Right when gliding content passes that end (the spring then
// pulls it back);
// Ended when the content comes to rest after a drag, glide, bounce or wheel.
// "Top" is the top of the content: the view shows its first rows.
//
// Touch enabled and clipping by default.

#include <functional>
#include <vector>

#include "engine/ui/Layout.h"

namespace engine {

class ScrollView : public Layout {
public:
    enum class Direction { None, Vertical, Horizontal, Both };
    enum class Event {
        Scrolling,
        ScrolledToTop,
        ScrolledToBottom,
        ScrolledToLeft,
        ScrolledToRight,
        BounceTop,
        BounceBottom,
        BounceLeft,
        BounceRight,
        Ended
    };
    using EventCallback = std::function<void(ScrollView* sender, Event event)>;

    static constexpr float kDragThreshold = 10;
    /// Seconds of drag the release speed is measured over.
    static constexpr float kVelocityWindow = 0.1f;
    /// Exponential slowing of a glide, per second.
    static constexpr float kFriction = 4;
    /// Below this speed (points per second) a glide stops.
    static constexpr float kRestSpeed = 8;
    /// How far past an end a drag can pull, as a fraction of the viewport.
    static constexpr float kMaxOverscroll = 0.3f;
    /// Strength of the spring that pulls bounced content back (critically damped).
    static constexpr float kSpringStiffness = 300;
    /// Points per wheel notch.
    static constexpr float kWheelStep = 80;
    /// How fast wheel scrolling eases towards its target (exponential, per second).
    static constexpr float kWheelEasing = 18;

    static ScrollView* create();
    std::string_view getTypeName() const override { return "ScrollView"; }

    Layout* getInnerContainer() const { return inner_; }
    /// Never smaller than the viewport. Shows the top of the container afterwards.
    void setInnerContainerSize(Size size);
    Size getInnerContainerSize() const;
    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setBounceEnabled(bool enabled) { bounceEnabled_ = enabled; }
    bool isBounceEnabled() const { return bounceEnabled_; }
    /// Position of the inner container's bottom-left corner in the viewport.
    Vec2 getInnerContainerPosition() const;
    /// Moves the content at once (kept inside the ends); stops any glide.
    void setInnerContainerPosition(Vec2 position);
    void scrollToTop();
    void scrollToBottom();

    /// Glides the content by wheel notches: y > 0 rolls towards the top of the
    /// content, x > 0 towards its right end.
    void scrollByWheel(Vec2 notches);
    /// The topmost scroll view under `worldPoint` below `root` that would take a touch there, or null.
    static ScrollView* findAt(Node* root, Vec2 worldPoint);

    /// Replaces the listener (one per scroll view).
    void setScrollEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }
    /// Whether the content is being dragged, gliding, bouncing or following the wheel.
    bool isMoving() const { return motion_ != Motion::Resting; }
    /// The current glide speed in points per second.
    Vec2 getVelocity() const { return velocity_; }

    Node* getChildByName(std::string_view name) const override;
    void setContentSize(Size size) override;
    void cleanup() override;

protected:
    ScrollView() = default;
    bool init() override;
    void addChildToTree(Node* child, int localZOrder) override;
    void handleTouch(TouchEventType type, const Touch& touch) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, const Touch& touch) override;

private:
    enum class Motion { Resting, Dragging, Gliding, Wheeling };
    struct DragSample {
        float seconds;
        Vec2 moved;
    };

    Vec2 clamp(Vec2 position) const;
    Vec2 alongDirection(Vec2 delta) const;
    /// One drag step; safe to call twice for the same event (own touch and a child's).
    void drag(TouchEventType type, const Touch& touch, Widget* sender);
    void dragBy(Vec2 delta);
    void letGo();
    void startMotion(Motion motion);
    void rest();
    /// One frame of motion: drag speed sampling, glide, spring.
    void step(float seconds);
    void glide(float seconds);
    void easeToWheelTarget(float seconds);
    /// Moves the container and reports what changed (scrolling, ends reached).
    void moveTo(Vec2 position);
    void notify(Event event);

    Layout* inner_ = nullptr;
    Direction direction_ = Direction::Vertical;
    bool bounceEnabled_ = false;
    Motion motion_ = Motion::Resting;
    Vec2 lastLocation_;
    bool dragging_ = false;
    Vec2 velocity_;
    Vec2 wheelTarget_;
    /// Movement since the last frame, and the last frames' movement while dragging.
    Vec2 unsampledMove_;
    std::vector<DragSample> dragSamples_;
    /// Ends already reported for the current excursion past them (bounce events).
    bool bouncingX_ = false;
    bool bouncingY_ = false;
    EventCallback eventCallback_;
};

} // namespace engine
