#pragma once
// Watches every frame the autoplay bot plays and charges it to the screen on
// show (ScreenOnShow.h): its time (update + draw), and for steady frames its
// heap allocations on the main thread. It also samples the resident memory
// once per game second and notes it per lap with the lap's wall time, and
// the time to the first picture.
//
// Drawing. A lap steps millions of frames, most of them in the room while
// the bot waits hours of game time for the next bubble; drawing every one of
// them at 750 x 1334 in software would take hours. So each screen's first
// 10 s on show are drawn frame by frame, then one second in every minute
// (`DrawEvery::Sampled`); `DrawEvery::Frame` draws them all. A frame drawn
// after frames that were not repaints what changed across the gap: it is not
// timed (a "catch-up" frame).
//
// Steady frame: a drawn, timed frame of a screen that has been on show (same
// scene, same popup on top, no scene change) for at least half a second.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "desktop/autoplay/AutoplayBot.h"
#include "tools/gameperf/ScreenStats.h"

namespace desktop {
class DesktopLoop;
}

namespace gameperf {

enum class DrawEvery { Frame, Sampled };

struct LapFigures {
    int lap = 0;
    /// The most resident memory sampled while the lap was played, and at its end.
    long peakKilobytes = 0;
    long endKilobytes = 0;
    /// The heap the game holds at the lap's end.
    long endHeapKilobytes = 0;
    /// Wall time from the lap's first frame to its end.
    double wallSeconds = 0;
    /// False for the lap the run ended in (the album, settings and share stages came after its flows).
    bool complete = false;
};

class FrameMeter : public autoplay::FrameObserver {
public:
    using Clock = std::chrono::steady_clock;

    /// `startedAt`: the moment the run began, for the time to the first picture.
    FrameMeter(const desktop::DesktopLoop& loop, DrawEvery drawEvery, Clock::time_point startedAt);

    bool frameBegins() override;
    void frameEnded(bool drawn) override;
    /// Closes the lap in play; call once the play is over.
    void finish();
    /// Records where the first steady frames of `screen` allocate, printed to stderr by finish().
    void traceAllocations(std::string screen) { tracedScreen_ = std::move(screen); }

    /// Per screen, in the order they first showed.
    std::vector<const ScreenStats*> getScreens() const;
    const std::vector<LapFigures>& getLaps() const { return laps_; }
    /// From `startedAt` to the end of the first frame that put a picture on the canvas.
    std::optional<double> getStartupMilliseconds() const { return startupMilliseconds_; }
    long getSteppedFrames() const { return frames_; }
    long getDrawnFrames() const { return drawnFrames_; }

private:
    static constexpr long kSettleFrames = 30;
    static constexpr long kFullyDrawnFrames = 600;
    static constexpr long kSamplePeriodFrames = 3600;
    static constexpr long kSampleFrames = 60;
    static constexpr long kMemorySampleFrames = 60;
    static constexpr int kTracedAllocations = 2000;

    bool wantsDrawing() const;
    ScreenStats& statsFor(const std::string& name);
    void sampleMemory();
    void followLap();
    void closeLap(bool complete);

    const desktop::DesktopLoop& loop_;
    DrawEvery drawEvery_;
    Clock::time_point startedAt_;
    std::optional<double> startupMilliseconds_;

    std::map<std::string, ScreenStats> screens_;
    std::vector<const ScreenStats*> screenOrder_;
    std::string screen_;
    /// Frames the current screen has been on show.
    long onShowFrames_ = 0;
    bool previousDrawn_ = false;
    long frames_ = 0;
    long drawnFrames_ = 0;

    Clock::time_point frameStart_;
    long allocationsAtStart_ = 0;
    std::string tracedScreen_;
    bool tracing_ = false;

    std::vector<LapFigures> laps_;
    LapFigures lap_;
    Clock::time_point lapStart_;
};

} // namespace gameperf
