/*
 * Turns frame time into changes on a node or into function calls. Simple actions implement
 * update() and take their timing from FiniteTimeAction, while groups override advance() to hand
 * time to their children and return what is left over. Tweens read the node's state in
 * startWithTarget(), so that must run before update(). Groups and wrappers start and stop their
 * children themselves. Because a child's call may stop the action around it, groups test stopped_
 * after each child's advance.
 */
#include "engine/scene/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {

template <class T> T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

float groupDuration(std::initializer_list<FiniteTimeAction*> actions, bool durationsAdd) {
    float duration = 0;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        // Children of 1 and 3 seconds give 4 when durations add and 3 when they run together.
        duration = durationsAdd ? duration + action->getDuration() : std::max(duration, action->getDuration());
    }
    return duration;
}

float lerp(float from, float to, float progress) { return from + (to - from) * progress; }

} // namespace

Delay* Delay::create(float duration) { return autoreleased(new Delay(duration)); }

// --- CallFunction, RemoveSelf ----------------------------------------------

CallFunction* CallFunction::create(std::function<void()> function) {
    return autoreleased(new CallFunction(std::move(function)));
}

void CallFunction::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Cleared at each start, so the function runs again on every pass of a repeated action.
    called_ = false;
}

void CallFunction::update(float) {
    if (called_) return;
    // Set before the call, so a function that leads back here does not run twice.
    called_ = true;
    if (function_) function_();
}

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }

void RemoveSelf::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    removed_ = false;
}

void RemoveSelf::update(float) {
    if (removed_ || !getTarget()) return;
    removed_ = true;
    getTarget()->removeFromParent(true);
}

// --- Sequence, Spawn -----------------------------------------------------------

ActionGroup::ActionGroup(std::initializer_list<FiniteTimeAction*> actions, Timing timing)
    : FiniteTimeAction(groupDuration(actions, timing == Timing::OneAfterAnother)) {
    for (FiniteTimeAction* action : actions) {
        if (action) actions_.emplace_back(action);
    }
}

void ActionGroup::update(float progress) {
    const float target = progress * getDuration();
    // Progress becomes a point in time and the group advances by the difference: in a group of 4
    // seconds at elapsed 1, progress 0.5 means 2, an advance of 1. A target behind the elapsed
    // time is ignored, as groups cannot run backwards. Progress 1 advances even by 0, so instant
    // children at the end still run.
    if (target > getElapsed() || progress >= 1.0f) advance(std::max(0.0f, target - getElapsed()));
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return autoreleased(new Sequence(actions, Timing::OneAfterAnother));
}

void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    current_ = 0;
    stopped_ = false;
    if (!actions_.empty()) actions_.front()->startWithTarget(target);
}

void Sequence::stop() {
    // Earlier children were stopped when they finished and later ones have not started, so only
    // the current one is stopped.
    if (!stopped_ && current_ < actions_.size()) actions_[current_]->stop();
    stopped_ = true;
}

float Sequence::advance(float deltaSeconds) {
    if (isDone() || stopped_) return deltaSeconds;
    float left = deltaSeconds;
    // One step may pass through several children. With children of 0.25 and 1 second, a step of
    // 0.5 finishes the first, which returns 0.25, and the second advances by that.
    while (current_ < actions_.size()) {
        FiniteTimeAction& action = *actions_[current_];
        left = action.advance(left);
        // A call in the child stopped this sequence, and stop() has already stopped the child, so
        // nothing more may start.
        if (stopped_) return 0;
        if (!action.isDone()) {
            setElapsed(std::min(getDuration(), getElapsed() + deltaSeconds));
            return 0;
        }
        action.stop();
        ++current_;
        // Started only when its turn comes, so a tween begins from the state the previous child
        // left.
        if (current_ < actions_.size()) actions_[current_]->startWithTarget(getTarget());
    }
    setElapsed(getDuration());
    setDone(true);
    return left;
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return autoreleased(new Spawn(actions, Timing::Together));
}

void Spawn::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    stopped_ = false;
    for (auto& action : actions_)
        action->startWithTarget(target);
}

void Spawn::stop() {
    if (stopped_) return;
    stopped_ = true;
    for (auto& action : actions_) {
        if (!action->isDone()) action->stop();
    }
}

float Spawn::advance(float deltaSeconds) {
    if (isDone() || stopped_) return deltaSeconds;
    // An empty spawn keeps this value, finishes at once and passes the whole step on.
    float leftover = deltaSeconds;
    bool allDone = true;
    for (auto& action : actions_) {
        // Finished in an earlier step; going on would call its stop() a second time.
        if (action->isDone()) continue;
        const float left = action->advance(deltaSeconds);
        if (stopped_) return 0;
        if (action->isDone()) {
            action->stop();
            // The smallest rest belongs to the child that finished last: if a step of 0.5 leaves
            // 0.4 from one and 0.25 from another, 0.25 is passed on.
            leftover = std::min(leftover, left);
        } else {
            allDone = false;
        }
    }
    if (!allDone) {
        setElapsed(std::min(getDuration(), getElapsed() + deltaSeconds));
        return 0;
    }
    setElapsed(getDuration());
    setDone(true);
    return leftover;
}

// --- tweens -------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, Vec2 target) { return autoreleased(new MoveTo(duration, target)); }

void MoveTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float progress) {
    getTarget()->setPosition(lerp(start_.x, end_.x, progress), lerp(start_.y, end_.y, progress));
}

MoveBy* MoveBy::create(float duration, Vec2 delta) { return autoreleased(new MoveBy(duration, delta)); }

void MoveBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getPosition();
}

// Computed from the start position each time, so rounding does not add up over frames; a position
// set by other code meanwhile is overwritten.
void MoveBy::update(float progress) { getTarget()->setPosition(start_ + delta_ * progress); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return autoreleased(new ScaleTo(duration, scaleX, scaleY));
}

void ScaleTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    startScaleX_ = target->getScaleX();
    startScaleY_ = target->getScaleY();
}

void ScaleTo::update(float progress) {
    getTarget()->setScale(lerp(startScaleX_, endScaleX_, progress), lerp(startScaleY_, endScaleY_, progress));
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) { return autoreleased(new FadeTo(duration, opacity)); }
FadeIn* FadeIn::create(float duration) { return autoreleased(new FadeIn(duration)); }
FadeOut* FadeOut::create(float duration) { return autoreleased(new FadeOut(duration)); }

void FadeTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float progress) {
    // The clamp keeps progress outside 0 to 1 from leaving the byte's range. Halfway from 255 to 0
    // is 127.5, which rounds to 128.
    const float value = std::clamp(lerp(start_, end_, progress), 0.0f, 255.0f);
    getTarget()->setOpacity(static_cast<std::uint8_t>(std::lround(value)));
}

// --- EaseIn -------------------------------------------------------------------

EaseIn::EaseIn(FiniteTimeAction* inner, float rate)
    : FiniteTimeAction(inner->getDuration()), inner_(inner), rate_(rate) {}

EaseIn* EaseIn::create(FiniteTimeAction* inner, float rate) {
    // Tested here because the constructor reads the duration of inner.
    if (!inner) return nullptr;
    return autoreleased(new EaseIn(inner, rate));
}

void EaseIn::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseIn::stop() { inner_->stop(); }

// Drives inner by progress and not by time, so a plain tween's own elapsed time stays at 0. With
// rate 2, progress 0.5 reaches inner as 0.25.
void EaseIn::update(float progress) { inner_->update(std::pow(progress, rate_)); }

// --- RepeatForever ------------------------------------------------------------

RepeatForever* RepeatForever::create(FiniteTimeAction* inner) {
    if (!inner) return nullptr;
    return autoreleased(new RepeatForever(inner));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    stopped_ = false;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    // Set first, so that when a call within inner stops this action, the loop in step() ends
    // instead of starting another pass.
    stopped_ = true;
    inner_->stop();
}

void RepeatForever::step(float deltaSeconds) {
    float left = inner_->advance(deltaSeconds);
    // A pass of zero length runs once per frame, not forever.
    for (int pass = 0; inner_->isDone() && !stopped_ && pass < 1000; ++pass) {
        inner_->stop();
        inner_->startWithTarget(getTarget());
        if (left <= 0) break;
        // Time left over goes into the next pass, so the rhythm does not drift with the frame
        // rate. With an inner of 0.4 seconds, a step of 1 finishes two passes and puts 0.2 into
        // the third.
        left = inner_->advance(left);
    }
}

} // namespace engine
