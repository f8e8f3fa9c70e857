#pragma once
// What the frames of one screen cost: how many were stepped and drawn, their
// times (update + draw) and the heap allocations of its steady frames.
// Frame times go into a fixed histogram, so a lap of millions of frames
// keeps the meter's own memory flat (the lap's resident memory is measured).

#include <array>
#include <string>

namespace gameperf {

class ScreenStats {
public:
    explicit ScreenStats(std::string name) : name_(std::move(name)) {}

    void addSteppedFrame() { ++stepped_; }
    /// A drawn frame that followed a drawn frame, so its time is one frame's work.
    void addTimedFrame(double milliseconds);
    /// A timed frame of a settled screen (FrameMeter.h says which are).
    void addSteadyFrame(long allocations);

    const std::string& getName() const { return name_; }
    long getSteppedFrames() const { return stepped_; }
    long getTimedFrames() const { return timed_; }
    long getSteadyFrames() const { return steady_; }
    /// Timed frames per second of their own time; 0 without any.
    double getFramesPerSecond() const;
    double getSlowestMilliseconds() const { return slowest_; }
    /// The time that `fraction` of the timed frames stay within (to the histogram's 0.05 ms).
    double getPercentileMilliseconds(double fraction) const;
    double getAllocationsPerSteadyFrame() const;
    long getMostSteadyAllocations() const { return mostSteadyAllocations_; }

private:
    static constexpr double kBucketMilliseconds = 0.05;
    static constexpr std::size_t kBuckets = 4000;

    std::string name_;
    long stepped_ = 0;
    long timed_ = 0;
    double totalMilliseconds_ = 0;
    double slowest_ = 0;
    std::array<long, kBuckets> histogram_{};
    long steady_ = 0;
    long steadyAllocations_ = 0;
    long mostSteadyAllocations_ = 0;
};

} // namespace gameperf
