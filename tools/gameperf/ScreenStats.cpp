/*
 * Keeps running sums and a fixed histogram as frames arrive, so the rate, the averages and the
 * percentiles are worked out on request without storing single times.
 */
#include "tools/gameperf/ScreenStats.h"

#include <algorithm>
#include <cmath>

namespace gameperf {

void ScreenStats::addTimedFrame(double milliseconds) {
    ++timed_;
    totalMilliseconds_ += milliseconds;
    slowest_ = std::max(slowest_, milliseconds);
    // The cast rounds down: 16.72 ms / 0.05 gives 334.4, so bucket 334. Times from 200 ms up share
    // the last bucket.
    const auto bucket = static_cast<std::size_t>(milliseconds / kBucketMilliseconds);
    ++histogram_[std::min(bucket, kBuckets - 1)];
}

void ScreenStats::addSteadyFrame(long allocations) {
    ++steady_;
    steadyAllocations_ += allocations;
    mostSteadyAllocations_ = std::max(mostSteadyAllocations_, allocations);
}

double ScreenStats::getFramesPerSecond() const {
    return totalMilliseconds_ > 0 ? 1000.0 * static_cast<double>(timed_) / totalMilliseconds_ : 0.0;
}

double ScreenStats::getPercentileMilliseconds(double fraction) const {
    const auto wanted = static_cast<long>(std::ceil(fraction * static_cast<double>(timed_)));
    long seen = 0;
    for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
        seen += histogram_[bucket];
        // With 200 frames and 0.95, the bucket reaching the 190th frame answers; `seen > 0` stops
        // a fraction of 0 from settling on an empty first bucket.
        if (seen >= wanted && seen > 0)
            return std::min(static_cast<double>(bucket + 1) * kBucketMilliseconds, slowest_);
    }
    return slowest_;
}

double ScreenStats::getAllocationsPerSteadyFrame() const {
    return steady_ > 0 ? static_cast<double>(steadyAllocations_) / static_cast<double>(steady_) : 0.0;
}

} // namespace gameperf
