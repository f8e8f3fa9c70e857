/*
 * Brackets every frame between frameBegins(), which decides whether to draw and notes the starting
 * clock and allocation count, and frameEnded(), which charges the differences to the current
 * screen and lap. What one frame leaves in screen_, onShowFrames_ and previousDrawn_ decides
 * whether the next is drawn, traced or timed. finish() comes last, since it stores the lap still
 * in play as incomplete.
 */
#include "tools/gameperf/FrameMeter.h"

#include <algorithm>
#include <cstdio>

#include "desktop/DesktopLoop.h"
#include "engine/scene/Director.h"
#include "game/state/DataManager.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/AllocationTrace.h"
#include "tools/gameperf/ProcessMemory.h"
#include "tools/gameperf/ScreenOnShow.h"

namespace gameperf {

FrameMeter::FrameMeter(const desktop::DesktopLoop& loop, DrawEvery drawEvery, Clock::time_point startedAt)
    : loop_(loop), drawEvery_(drawEvery), startedAt_(startedAt) {}

bool FrameMeter::wantsDrawing() const {
    if (drawEvery_ == DrawEvery::Frame || onShowFrames_ < kFullyDrawnFrames) return true;
    // Past the first 600 frames, the remainder by 3600 picks the drawn second: 3600 to 3659 are
    // drawn, 3660 to 7199 only stepped.
    return onShowFrames_ % kSamplePeriodFrames < kSampleFrames;
}

bool FrameMeter::frameBegins() {
    const bool draw = wantsDrawing();
    // The frames of the traced screen that will be steady if drawn, until the recorder is full.
    tracing_ = draw && !tracedScreen_.empty() && screen_ == tracedScreen_ && onShowFrames_ >= kSettleFrames &&
               previousDrawn_ && allocation_trace::recorded() < kTracedAllocations;
    if (tracing_) allocation_trace::resume(kTracedAllocations - allocation_trace::recorded());
    // Last, so the meter's own work stays out of the frame.
    allocationsAtStart_ = allocation_counter::count();
    frameStart_ = Clock::now();
    return draw;
}

void FrameMeter::frameEnded(bool drawn) {
    // Read before the bookkeeping below, so that none of it is charged to the frame's time.
    const Clock::time_point end = Clock::now();
    const long allocations = allocation_counter::count() - allocationsAtStart_;
    if (tracing_) allocation_trace::stop();
    const double milliseconds = std::chrono::duration<double, std::milli>(end - frameStart_).count();
    ++frames_;
    if (!startupMilliseconds_ && loop_.getPresentedFrameCount() > 0)
        startupMilliseconds_ = std::chrono::duration<double, std::milli>(end - startedAt_).count();

    // Undrawn frames are named once a game second: naming walks the scene, which costs more than their step.
    if (drawn || frames_ % kMemorySampleFrames == 0) {
        std::string name = screenOnShow();
        // A change during undrawn frames is noticed at the next multiple of 60, so up to 59 frames
        // may still be charged to the old screen.
        if (name != screen_) {
            screen_ = std::move(name);
            onShowFrames_ = 0;
        }
    }
    ScreenStats& stats = statsFor(screen_);
    stats.addSteppedFrame();
    if (drawn) {
        ++drawnFrames_;
        if (previousDrawn_) {
            stats.addTimedFrame(milliseconds);
            // The count excludes this frame: 30 must have passed before it, so the 31st is the
            // first that can be steady.
            if (onShowFrames_ >= kSettleFrames && !engine::Director::getInstance().isInTransition())
                stats.addSteadyFrame(allocations);
        }
    }
    // Stored after the test above, which needs the previous frame's value.
    previousDrawn_ = drawn;
    ++onShowFrames_;
    if (frames_ % kMemorySampleFrames == 0) sampleMemory();
    followLap();
}

ScreenStats& FrameMeter::statsFor(const std::string& name) {
    auto found = screens_.find(name);
    if (found != screens_.end()) return found->second;
    ScreenStats& added = screens_.emplace(name, ScreenStats(name)).first->second;
    // A std::map never moves its elements, so this pointer and the returned reference stay valid
    // as more screens are added.
    screenOrder_.push_back(&added);
    return added;
}

void FrameMeter::sampleMemory() { lap_.peakKilobytes = std::max(lap_.peakKilobytes, residentKilobytes()); }

void FrameMeter::followLap() {
    // The game's state is read from the first frame on: before the launch it has not been loaded.
    const int lap = DataManager::getInstance().getLapCount();
    if (lap_.lap == 0) {
        lap_.lap = lap;
        lapStart_ = Clock::now();
    }
    if (lap == lap_.lap) return;
    closeLap(true);
    // closeLap() has reset lap_, so the number is set after it; left at 0, the next frame would
    // restart lapStart_.
    lap_.lap = lap;
}

void FrameMeter::closeLap(bool complete) {
    lap_.endKilobytes = residentKilobytes();
    lap_.endHeapKilobytes = heapInUseKilobytes();
    // Samples are 60 frames apart and can miss the last rise: a peak of 900 with an end of 950
    // becomes 950.
    lap_.peakKilobytes = std::max(lap_.peakKilobytes, lap_.endKilobytes);
    lap_.complete = complete;
    const Clock::time_point now = Clock::now();
    lap_.wallSeconds = std::chrono::duration<double>(now - lapStart_).count();
    laps_.push_back(lap_);
    lap_ = LapFigures{};
    lapStart_ = now;
}

void FrameMeter::finish() {
    closeLap(false);
    if (tracedScreen_.empty()) return;
    std::fprintf(stderr, "gameperf: where the steady frames of %s allocate:\n", tracedScreen_.c_str());
    allocation_trace::print(stderr);
}

std::vector<const ScreenStats*> FrameMeter::getScreens() const { return screenOrder_; }

} // namespace gameperf
