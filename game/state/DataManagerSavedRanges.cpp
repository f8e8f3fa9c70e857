// DataManager: the meaningful range of every number read from "SaveData".

#include <limits>

#include "game/state/DataManager.h"
#include "game/state/SavedRange.h"
#include "game/state/StateConfig.h"

namespace cfg = state_config;

namespace {

using saved_range::Range;

void clampValues(std::string_view name, std::map<int, int>& values, Range range,
                 std::vector<std::string>& corrections) {
    for (auto& [place, value] : values)
        value = saved_range::clamp(std::string(name) + "[" + std::to_string(place) + "]", value, range, corrections);
}

} // namespace

int DataManager::nearestFlowId(std::string_view name, int id, std::vector<std::string>& corrections) const {
    const int nearest = tables_.nearestFlowId(id);
    if (nearest != id)
        corrections.push_back(std::string(name) + " " + std::to_string(id) + " -> " + std::to_string(nearest) +
                              " (no such flow)");
    return nearest;
}

std::vector<std::string> DataManager::keepSavedValuesInRange() {
    std::vector<std::string> corrections;
    const auto inRange = [&corrections](std::string_view name, int value, Range range) {
        return saved_range::clamp(name, value, range, corrections);
    };
    setCurrentFlow(nearestFlowId("CurrentFlow", getCurrentFlow(), corrections));
    setNextFlow(nearestFlowId("NextFlow", getNextFlow(), corrections));
    if (!flows.empty()) {
        // Experience starts at the start of the current flow's bar. Experience
        // past the goal needs no bound: the next gain levels up and pins it.
        setExp(inRange("Exp", getExp(), {rules_.barStart(getCurrentFlow()), std::numeric_limits<int>::max()}));
    }
    setLapCount(inRange("Lap", getLapCount(), {1, cfg::kMaxLapCount}));
    setFeverCnt(inRange("FeverCnt", getFeverCnt(), {0, cfg::kFeversPerDay}));
    setMood(inRange("Mood", getMood(), {cfg::kMoodMin, cfg::kMoodMax}));
    setMovieCount(inRange("MovieCount", getMovieCount(), {0, cfg::kMoviesPerDay}));
    // A bubble's last tap sends it away, so a stored count stops one short of it.
    clampValues("TapCount", tapCount, {0, cfg::kTapsPerItem - 1}, corrections);
    if (!items.empty()) clampValues("BoyakiExp", boyakiExp, tables_.bubbleExpRange(), corrections);
    return corrections;
}
