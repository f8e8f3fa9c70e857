/*
 * Binds actions to their node and turns frame time into progress from 0 to 1.
 */
#include "engine/scene/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) { target_ = target; }

void Action::stop() {}

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

float FiniteTimeAction::advance(float deltaSeconds) {
    if (done_) return deltaSeconds;
    elapsed_ += deltaSeconds;
    if (elapsed_ >= duration_) {
        // With duration 1, elapsed 0.75 and a step of 0.5, update(1) runs and 0.25 is left for the
        // caller.
        const float leftover = elapsed_ - duration_;
        elapsed_ = duration_;
        done_ = true;
        update(1.0f);
        return leftover;
    }
    update(duration_ > 0 ? elapsed_ / duration_ : 1.0f);
    return 0;
}

void FiniteTimeAction::update(float) {}

} // namespace engine
