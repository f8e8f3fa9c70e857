#pragma once
// Numbers read from files arrive as doubles of any size; converting one that
// does not fit straight to int or float is undefined behaviour. These clamp
// first.

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

/// Truncated toward zero and clamped to int's range; NaN reads as 0.
inline int saturatingInt(double value) {
    if (std::isnan(value)) return 0;
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), low, high));
}

/// Clamped to the finite range of float; NaN reads as 0.
inline float saturatingFloat(double value) {
    if (std::isnan(value)) return 0;
    constexpr double high = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -high, high));
}

} // namespace engine
