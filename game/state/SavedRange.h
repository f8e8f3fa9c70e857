#pragma once
// The one rule for numbers read back from the store or the "SaveData"
// object: a value outside its meaningful range reads as the nearest value
// inside it. A save may have been damaged or edited; a number the rules
// could never produce must neither overflow the arithmetic that follows nor
// leave the player where no rule moves them on.

#include <string>
#include <string_view>
#include <vector>

namespace saved_range {

/// Both ends included.
struct Range {
    int low = 0;
    int high = 0;
};

/// `value` moved to the nearest value of `range`. When it moves, "name value -> result" is appended to
/// `corrections`, so the caller can log every correction of one read in a single line.
int clamp(std::string_view name, int value, Range range, std::vector<std::string>& corrections);

/// The corrections joined for that line: "Lap 2147483647 -> 100000, Mood -5 -> 0".
std::string describe(const std::vector<std::string>& corrections);

} // namespace saved_range
