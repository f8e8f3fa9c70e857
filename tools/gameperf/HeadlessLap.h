#pragma once
// A headless autoplay run as the game's own command plays it (`pomeline
// --headless --autoplay ...`, no frame drawn but the share's), in a process
// of its own on a fresh data folder: its wall time and peak resident memory.

#include <optional>
#include <string>

namespace gameperf {

struct HeadlessLap {
    double wallSeconds = 0;
    long peakKilobytes = 0;
};

/// Plays `flows` level-ups with `policy` against `serverUrl`, up to the stage `lastStage` when one is named;
/// none when the run failed (its lines go to stderr).
std::optional<HeadlessLap> playHeadlessLap(const std::string& pomeline, const std::string& serverUrl,
                                           const std::string& policy, int flows, const std::string& lastStage);

} // namespace gameperf
