/*
 * Runs keyed timers, each belonging to a target pointer, from a list in the order they were
 * scheduled. A second index maps a target to its entries in that list, so both must change
 * together. Removal takes two steps: markRemoved() hides a timer from lookups and updates at once,
 * and eraseRemoved() frees it later, when no update is walking the list.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Frame times are floats; a 0.1 s timer fed 1/60 s frames must fire on the
// sixth frame even when the float sum lands a hair below 0.1.
constexpr double kTolerance = 1e-5;
} // namespace

Scheduler::Timer* Scheduler::find(std::string_view key, const void* target) const {
    auto found = byTarget_.find(target);
    if (found == byTarget_.end()) return nullptr;
    for (const TimerList::iterator& timer : found->second) {
        if (!timer->removed && timer->key == key) return &*timer;
    }
    return nullptr;
}

void Scheduler::schedule(TimerCallback callback, const void* target, float interval, std::string key, bool paused,
                         int repeat, float delay) {
    const double seconds = std::max(0.0f, interval);
    // A live timer with this key keeps its callback, elapsed time, delay, repeats and pause state;
    // those arguments are dropped.
    if (Timer* existing = find(key, target)) {
        existing->interval = seconds;
        return;
    }
    timers_.push_back(
        Timer{target, std::move(key), std::move(callback), seconds, 0, std::max(0.0f, delay), repeat, paused, false});
    byTarget_[target].push_back(std::prev(timers_.end()));
    ++liveCount_;
}

void Scheduler::markRemoved(TimerList::iterator timer) {
    // A timer marked twice would be counted down twice and then erased twice through the same
    // iterator.
    if (timer->removed) return;
    timer->removed = true;
    --liveCount_;
    removed_.push_back(timer);
}

void Scheduler::unschedule(std::string_view key, const void* target) {
    auto found = byTarget_.find(target);
    if (found == byTarget_.end()) return;
    for (const TimerList::iterator& timer : found->second) {
        if (!timer->removed && timer->key == key) {
            markRemoved(timer);
            break;
        }
    }
    eraseRemoved();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    auto found = byTarget_.find(target);
    if (found == byTarget_.end()) return;
    // Marking leaves this target's index list untouched, so the loop is sound; eraseRemoved() may
    // then drop the entry that found points to.
    for (const TimerList::iterator& timer : found->second)
        markRemoved(timer);
    eraseRemoved();
}

void Scheduler::unscheduleAll() {
    for (auto timer = timers_.begin(); timer != timers_.end(); ++timer)
        markRemoved(timer);
    eraseRemoved();
}

bool Scheduler::isScheduled(std::string_view key, const void* target) const { return find(key, target) != nullptr; }

float Scheduler::getInterval(std::string_view key, const void* target) const {
    const Timer* timer = find(key, target);
    // Stored intervals are clamped to 0 or more, so -1 can only mean that there is no such timer.
    return timer ? static_cast<float>(timer->interval) : -1.0f;
}

// Elapsed time is kept: a timer paused 0.3 s into a 1 s interval has 0.7 s left after
// resumeTarget().
void Scheduler::pauseTarget(const void* target) {
    auto found = byTarget_.find(target);
    if (found == byTarget_.end()) return;
    for (const TimerList::iterator& timer : found->second)
        timer->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    auto found = byTarget_.find(target);
    if (found == byTarget_.end()) return;
    for (const TimerList::iterator& timer : found->second)
        timer->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto found = byTarget_.find(target);
    if (found == byTarget_.end()) return false;
    // One paused live timer is enough, since schedule() sets the flag per timer and a target can
    // have both kinds.
    return std::any_of(found->second.begin(), found->second.end(),
                       [](const TimerList::iterator& timer) { return !timer->removed && timer->paused; });
}

void Scheduler::update(float deltaSeconds) {
    if (timers_.empty()) return;
    // While this is set eraseRemoved() does nothing, which keeps both the current iterator and
    // last valid whatever the callbacks remove.
    updating_ = true;
    // Timers scheduled by callbacks join the end of the list and wait for the next frame.
    const auto last = std::prev(timers_.end());
    for (auto timer = timers_.begin();; ++timer) {
        if (!timer->removed && !timer->paused) {
            timer->elapsed += deltaSeconds;
            // A positive delay replaces the interval for the first call only: delay 2 and interval
            // 0.5 fire at about 2 s, then 2.5 s.
            const double due = timer->delay > 0 ? timer->delay : timer->interval;
            if (timer->elapsed + kTolerance >= due) {
                const double elapsed = timer->elapsed;
                // Overshoot is dropped and a timer fires at most once per update: a 1 s frame
                // gives a 0.1 s timer one call, which receives 1.0.
                timer->elapsed = 0;
                timer->delay = 0;
                // The count is of calls after the first, so 2 gives three calls and a negative
                // value never runs out. Marking before the last callback lets it schedule the same
                // key again as a new timer.
                if (timer->repeatsLeft == 0) {
                    markRemoved(timer);
                } else if (timer->repeatsLeft > 0) {
                    --timer->repeatsLeft;
                }
                // Erasing waits for the end of the update, so the callback may unschedule its own timer.
                timer->callback(static_cast<float>(elapsed));
            }
        }
        if (timer == last) break;
    }
    updating_ = false;
    eraseRemoved();
}

std::size_t Scheduler::getTimerCount() const { return liveCount_; }

void Scheduler::eraseRemoved() {
    if (updating_ || removed_.empty()) return;
    // Destroying a callback can free a node whose destructor unschedules its
    // own timers: every removed timer leaves the index and the list first,
    // and the callbacks are destroyed afterwards.
    std::vector<TimerList::iterator> removed = std::move(removed_);
    // Must be empty before any callback is destroyed, because that can re-enter this function.
    removed_.clear();
    std::vector<TimerCallback> callbacks;
    callbacks.reserve(removed.size());
    for (const TimerList::iterator& timer : removed) {
        auto owner = byTarget_.find(timer->target);
        if (owner != byTarget_.end()) {
            auto& list = owner->second;
            list.erase(std::find(list.begin(), list.end(), timer));
            if (list.empty()) byTarget_.erase(owner);
        }
        callbacks.push_back(std::move(timer->callback));
        timers_.erase(timer);
    }
}

} // namespace engine
