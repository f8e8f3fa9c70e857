/*
 * Computes game time as a base, either frozen or read from the system, plus a shared offset.
 */
#include "engine/base/Clock.h"

#include <atomic>
#include <ctime>

namespace engine {
namespace {

std::atomic<bool> fixed{false};
std::atomic<std::int32_t> fixedSeconds{0};
std::atomic<std::int32_t> offsetSeconds{0};

} // namespace

std::int32_t Clock::now() {
    const std::int32_t base = fixed ? fixedSeconds.load() : static_cast<std::int32_t>(std::time(nullptr));
    return base + offsetSeconds.load();
}

void Clock::setFixedTime(std::int32_t seconds) {
    fixedSeconds = seconds;
    // Set after the seconds, so a thread that sees the flag also sees the new time.
    fixed = true;
}

void Clock::clearFixedTime() { fixed = false; }

void Clock::advance(std::int32_t seconds) {
    if (fixed) {
        fixedSeconds += seconds;
    } else {
        // This shift stays in force after a later setFixedTime or clearFixedTime.
        offsetSeconds += seconds;
    }
}

void Clock::setOffset(std::int32_t seconds) { offsetSeconds = seconds; }

std::int32_t Clock::getOffset() { return offsetSeconds; }

} // namespace engine
