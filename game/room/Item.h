#pragma once
// One speech bubble of the hero's grumbles at a room place (1 to 5).
//
// Five taps give experience, each scaling the bubble up by 0.1; the fifth
// sends it flying to the header heart, frees its place and makes the small
// hero jump. Its taps, value and text are kept per place in the game state
// (tapCount, boyakiExp, boyakiWord), so a bubble rebuilt in a new room
// carries on where it was. The bubble's animations chain themselves:
// "Appear" / "Tap" -> "Stay" (loop); "Move" -> "Absorb" (+ the header
// heart's "Get"); "Absorb" -> removed.
// Main thread only.

#include <functional>
#include <string>

#include "engine/layout/Timeline.h"
#include "engine/ui/Layout.h"
#include "game/state/Property.h"

class Item : public engine::Layout {
public:
    using Callback = std::function<void(Item*)>;

    /// The bubble for `place`, autoreleased; null if the widget cannot be initialised.
    static Item* create(int place);

    /// One tap (the touch listener calls it when a touch ends on the bubble).
    void touch();
    /// Starts the flight to the header heart.
    void move();
    /// Plays the named animation of the bubble and remembers the name for the chain.
    void commonAnim(const std::string& name, bool loop);
    /// Called with the bubble after every rewarded tap.
    void setCallback(Callback callback) { callback_ = std::move(callback); }

    bool isMoving() const { return moving_; }
    /// Whether a tap now would count: not flying, and during tutorial step 4 only the bubble of place 2.
    bool acceptsTap() const;
    engine::Timeline* getTimeline() const { return timeline_; }
    const std::string& getCurrentAnimation() const { return animation_; }

    /// The place number 1..5.
    STATE_PROPERTY(int, Id, 0);
    /// Experience of one tap.
    STATE_PROPERTY(int, Exp, 0);
    /// Taps taken so far, 0..5.
    STATE_PROPERTY(int, Status, 0);
    /// 1.0 + 0.1 x Status.
    STATE_PROPERTY(float, FukidashiScale, 1.0f);
    /// The text in the bubble.
    STATE_PROPERTY(std::string, Boyaki, {});

protected:
    bool init() override;
    void onEnter() override;

private:
    Item() = default;
    bool initWithPlace(int place);
    void loadBubble();
    void pickContent();
    void onAnimationEnd();
    void freePlace();
    engine::Node* getRoomView() const;
    /// Shifts the bubble from its place just enough that, grown, it stays inside the room's
    /// bubble field (the screen between the header, the side buttons and the footer).
    void keepInsideField();

    engine::Node* bubble_ = nullptr;
    engine::Timeline* timeline_ = nullptr;
    Callback callback_;
    std::string animation_;
    bool moving_ = false;
};
