#pragma once
// Wall time for the game rules: whole seconds since the epoch in a signed
// 32-bit integer. Tests fix it; the desktop runtime offsets it to travel in
// time. Frame time is separate and lives in the Director.

#include <cstdint>

namespace engine {

class Clock {
public:
    /// Seconds since the epoch: the fixed time if one is set, else the
    /// system clock, plus the offset.
    static std::int32_t now();

    /// Freezes the clock at `seconds` (tests). The offset still applies.
    static void setFixedTime(std::int32_t seconds);
    /// Returns to the system clock.
    static void clearFixedTime();
    /// Moves a fixed clock forward by `seconds`; moves the offset when the clock is not fixed.
    static void advance(std::int32_t seconds);

    /// Seconds added to every reading (desktop `--clock-offset`).
    static void setOffset(std::int32_t seconds);
    static std::int32_t getOffset();
};

} // namespace engine
