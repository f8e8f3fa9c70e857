#pragma once
// Prints what a gameperf run measured: the table of screens, then memory per
// lap, the time to the first picture and the wall times of the laps.

#include <optional>
#include <string>

#include "tools/gameperf/FrameMeter.h"
#include "tools/gameperf/HeadlessLap.h"

namespace gameperf {

struct RunFigures {
    std::string policy;
    int flows = 0;
    DrawEvery drawEvery = DrawEvery::Sampled;
    /// Wall time of the measured (drawn) play and the process' peak resident memory after it.
    double drawnWallSeconds = 0;
    long peakKilobytes = 0;
    /// The same route played by `pomeline --headless --autoplay` (none when skipped or failed).
    std::optional<HeadlessLap> headlessLap;
    int headlessLapFlows = 0;
};

void printReport(const FrameMeter& meter, const RunFigures& figures);

} // namespace gameperf
