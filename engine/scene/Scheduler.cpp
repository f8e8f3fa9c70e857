#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {
// Frame times are floats; a 0.1 s timer fed 1/60 s frames must fire on the
// sixth frame even when the float sum lands a hair below 0.1.
constexpr double kTolerance = 1e-5;
} // namespace

Scheduler::Timer* Scheduler::find(std::string_view key, const void* target) const {
    for (const auto& timer : timers_) {
        if (!timer->removed && timer->target == target && timer->key == key) return timer.get();
    }
    return nullptr;
}

void Scheduler::schedule(TimerCallback callback, const void* target, float interval, std::string key, bool paused,
                         int repeat, float delay) {
    const double seconds = std::max(0.0f, interval);
    if (Timer* existing = find(key, target)) {
        existing->interval = seconds;
        return;
    }
    timers_.push_back(std::make_unique<Timer>(
        Timer{target, std::move(key), std::move(callback), seconds, 0, std::max(0.0f, delay), repeat, paused, false}));
}

void Scheduler::unschedule(std::string_view key, const void* target) {
    if (Timer* timer = find(key, target)) {
        timer->removed = true;
        needsCompaction_ = true;
        compact();
    }
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& timer : timers_) {
        if (timer->target == target && !timer->removed) {
            timer->removed = true;
            needsCompaction_ = true;
        }
    }
    compact();
}

void Scheduler::unscheduleAll() {
    for (auto& timer : timers_)
        timer->removed = true;
    needsCompaction_ = true;
    compact();
}

bool Scheduler::isScheduled(std::string_view key, const void* target) const { return find(key, target) != nullptr; }

float Scheduler::getInterval(std::string_view key, const void* target) const {
    const Timer* timer = find(key, target);
    return timer ? static_cast<float>(timer->interval) : -1.0f;
}

void Scheduler::pauseTarget(const void* target) {
    for (auto& timer : timers_) {
        if (timer->target == target) timer->paused = true;
    }
}

void Scheduler::resumeTarget(const void* target) {
    for (auto& timer : timers_) {
        if (timer->target == target) timer->paused = false;
    }
}

bool Scheduler::isTargetPaused(const void* target) const {
    return std::any_of(timers_.begin(), timers_.end(), [target](const auto& timer) {
        return !timer->removed && timer->target == target && timer->paused;
    });
}

void Scheduler::update(float deltaSeconds) {
    updating_ = true;
    // Timers scheduled by callbacks wait for the next frame.
    const std::size_t count = timers_.size();
    for (std::size_t index = 0; index < count; ++index) {
        Timer& timer = *timers_[index];
        if (timer.removed || timer.paused) continue;
        timer.elapsed += deltaSeconds;
        const double due = timer.delay > 0 ? timer.delay : timer.interval;
        if (timer.elapsed + kTolerance < due) continue;
        const double elapsed = timer.elapsed;
        timer.elapsed = 0;
        timer.delay = 0;
        if (timer.repeatsLeft == 0) {
            timer.removed = true;
            needsCompaction_ = true;
        } else if (timer.repeatsLeft > 0) {
            --timer.repeatsLeft;
        }
        // The timer's storage outlives the call even if the callback unschedules it.
        timer.callback(static_cast<float>(elapsed));
    }
    updating_ = false;
    compact();
}

std::size_t Scheduler::getTimerCount() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& timer) { return !timer->removed; }));
}

void Scheduler::compact() {
    if (updating_ || !needsCompaction_) return;
    needsCompaction_ = false;
    // Destroying a callback can free a node whose destructor unschedules its
    // own timers, so the removed timers leave the list before they are destroyed.
    auto kept =
        std::stable_partition(timers_.begin(), timers_.end(), [](const auto& timer) { return !timer->removed; });
    std::vector<std::unique_ptr<Timer>> removed(std::make_move_iterator(kept), std::make_move_iterator(timers_.end()));
    timers_.erase(kept, timers_.end());
}

} // namespace engine
