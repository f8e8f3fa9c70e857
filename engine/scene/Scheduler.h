#pragma once
// Named timers per target, run once per frame by the Director.
//
// - A timer calls its callback every `interval` seconds of frame time
//   (0 = every frame) with the seconds elapsed since its previous call (since
//   it was scheduled, for the first call). A frame longer than the interval
//   calls it once, not once per interval missed.
// - Scheduling a key that the target already has keeps the callback and the
//   time already elapsed and only changes the interval.
// - A target's timers pause and resume together (Node pauses them while it is
//   off the running scene). Timers scheduled on a paused target start paused.
// - Scheduling and unscheduling from inside a callback are safe: a removed
//   timer is not called again, a new one is first called on a later frame.
// Frame time is not wall time: game rules that count time away or real
// seconds read engine::Clock instead of summing these deltas.
// Targets are compared by address; unscheduleAllForTarget must run before a
// target is freed (Node does it in cleanup and in its destructor).
// Cost: the timers are indexed by target, so what a node does with its own
// timers (enter, exit, cleanup, schedule, unschedule) costs in proportion to
// that node's timers, not to every timer of the game.
// Main thread only.

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

using TimerCallback = std::function<void(float elapsedSeconds)>;

class Scheduler {
public:
    /// `repeat` = how many calls after the first (-1: until unscheduled); `delay` before the first call.
    void schedule(TimerCallback callback, const void* target, float interval, std::string key, bool paused,
                  int repeat = -1, float delay = 0);
    void unschedule(std::string_view key, const void* target);
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();
    bool isScheduled(std::string_view key, const void* target) const;
    /// The interval of a scheduled key in seconds, or a negative number.
    float getInterval(std::string_view key, const void* target) const;

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    /// Runs the timers that are due; `deltaSeconds` is the frame time.
    void update(float deltaSeconds);
    /// Timers not yet removed.
    std::size_t getTimerCount() const;

private:
    struct Timer {
        const void* target;
        std::string key;
        TimerCallback callback;
        double interval;
        double elapsed;
        double delay;
        int repeatsLeft;
        bool paused;
        bool removed;
    };

    using TimerList = std::list<Timer>;

    Timer* find(std::string_view key, const void* target) const;
    void markRemoved(TimerList::iterator timer);
    /// Erases the removed timers (outside update only).
    void eraseRemoved();

    // In scheduling order, which is the calling order. List nodes never move,
    // so a running callback keeps its timer while it schedules more.
    TimerList timers_;
    std::unordered_map<const void*, std::vector<TimerList::iterator>> byTarget_;
    std::vector<TimerList::iterator> removed_;
    std::size_t liveCount_ = 0;
    bool updating_ = false;
};

} // namespace engine
