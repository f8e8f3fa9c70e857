#pragma once
// The autoplay bot's stages, in play order. A stage plays one part of the
// game and checks the state it leaves: an empty result passes, else it
// names what is wrong. A screen the game does not have yet is a stage
// without `play`, listed (and reported as missing) where it belongs, so
// wiring it later is one function here.

#include <functional>
#include <string>
#include <vector>

namespace autoplay {

class AutoplayBot;

struct Stage {
    std::string name;
    /// Plays the stage; returns the failure, empty on success. Empty when the screen is missing.
    std::function<std::string(AutoplayBot&)> play;
    /// For a missing stage: what stands in for it.
    std::string note;
};

/// Every stage of a run of `flows` level-ups.
std::vector<Stage> autoplayStages(int flows);

} // namespace autoplay
