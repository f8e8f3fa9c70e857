/*
 * Pulls a loaded number back into its range and records each change in the caller's list, which
 * can then be joined into one text.
 */
#include "game/state/SavedRange.h"

#include <algorithm>

namespace saved_range {

int clamp(std::string_view name, int value, Range range, std::vector<std::string>& corrections) {
    // An inverted range collapses to its low end; std::clamp is undefined when low exceeds high.
    const int result = std::clamp(value, range.low, std::max(range.low, range.high));
    if (result != value) {
        corrections.push_back(std::string(name) + " " + std::to_string(value) + " -> " + std::to_string(result));
    }
    return result;
}

std::string describe(const std::vector<std::string>& corrections) {
    std::string text;
    for (const std::string& correction : corrections)
        text += (text.empty() ? "" : ", ") + correction;
    return text;
}

} // namespace saved_range
