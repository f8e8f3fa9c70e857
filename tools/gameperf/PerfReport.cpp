/*
 * Turns the meter's counts and the run's figures into a plain text report on stdout. The screen
 * table comes first, then frame totals, laps, start-up and wall times, with the parts that may be
 * absent handled on their own. It measures nothing itself, apart from estimating how long a fully
 * drawn run would take.
 */
#include "tools/gameperf/PerfReport.h"

#include <algorithm>
#include <cstdio>

namespace gameperf {
namespace {

// Takes 1024 kilobytes to the megabyte: 204800 becomes 200.0.
double megabytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }

void printScreens(const FrameMeter& meter) {
    // The column widths here match those of the row format below; change both together.
    std::printf("%-44s %9s %7s %8s %7s %8s %7s %8s %6s\n", "screen", "stepped", "timed", "fps", "p99 ms", "slowest",
                "steady", "allocs/f", "most");
    for (const ScreenStats* screen : meter.getScreens()) {
        std::printf("%-44s %9ld %7ld %8.0f %7.2f %8.2f %7ld %8.2f %6ld\n", screen->getName().c_str(),
                    screen->getSteppedFrames(), screen->getTimedFrames(), screen->getFramesPerSecond(),
                    screen->getPercentileMilliseconds(0.99), screen->getSlowestMilliseconds(),
                    screen->getSteadyFrames(), screen->getAllocationsPerSteadyFrame(),
                    screen->getMostSteadyAllocations());
    }
}

// `peakKilobytes` comes in as the process' own peak and is raised by any lap that sampled more, so
// the last line shows the overall maximum.
void printLaps(const FrameMeter& meter, long peakKilobytes) {
    for (const LapFigures& lap : meter.getLaps()) {
        std::printf("lap %d %-10s %6.1f s; memory peak %.1f MB, at its end %.1f MB resident, %.1f MB of heap in use\n",
                    lap.lap, lap.complete ? "(complete)" : "(partial)", lap.wallSeconds, megabytes(lap.peakKilobytes),
                    megabytes(lap.endKilobytes), megabytes(lap.endHeapKilobytes));
        // The kernel's peak and the meter's samples are taken differently; the larger one counts.
        peakKilobytes = std::max(peakKilobytes, lap.peakKilobytes);
    }
    std::printf("memory: peak resident %.1f MB over the whole run\n", megabytes(peakKilobytes));
}

/// Every frame at its screen's mean time: what drawing the whole run frame by frame would take.
double everyFrameDrawnSeconds(const FrameMeter& meter) {
    // A screen with 3600 stepped frames at 400 frames per second adds 9 s. One whose rate is 0 is
    // left out, which avoids a division by zero and makes the total an estimate from below for it.
    double seconds = 0;
    for (const ScreenStats* screen : meter.getScreens())
        if (screen->getFramesPerSecond() > 0)
            seconds += static_cast<double>(screen->getSteppedFrames()) / screen->getFramesPerSecond();
    return seconds;
}

} // namespace

void printReport(const FrameMeter& meter, const RunFigures& figures) {
    // The canvas size and the drawing periods are fixed text; they have to follow the renderer's
    // setup and FrameMeter's 600, 60 and 3600 frame constants by hand.
    std::printf("gameperf: policy %s, %d level-ups, headless, software renderer 750 x 1334, frames drawn: %s\n",
                figures.policy.c_str(), figures.flows,
                figures.drawEvery == DrawEvery::Frame ? "every one" : "each screen's first 10 s, then 1 s a minute");
    printScreens(meter);
    std::printf("frames: %ld stepped, %ld drawn\n", meter.getSteppedFrames(), meter.getDrawnFrames());
    printLaps(meter, figures.peakKilobytes);
    if (const std::optional<double> startup = meter.getStartupMilliseconds())
        std::printf("start-up: %.0f ms to the first picture\n", *startup);
    else
        std::printf("start-up: no picture was drawn\n");
    std::printf("wall time: %.1f s for the measured play (drawn as above); every frame drawn: about %.0f s\n",
                figures.drawnWallSeconds, everyFrameDrawnSeconds(meter));
    // Without a headless result the line is dropped, so a skipped or failed lap does not show up
    // as 0 s.
    if (figures.headlessLap)
        std::printf("wall time: %.1f s for pomeline --headless --autoplay %s --autoplay-flows %d (peak resident "
                    "%.1f MB)\n",
                    figures.headlessLap->wallSeconds, figures.policy.c_str(), figures.headlessLapFlows,
                    megabytes(figures.headlessLap->peakKilobytes));
    std::fflush(stdout);
}

} // namespace gameperf
