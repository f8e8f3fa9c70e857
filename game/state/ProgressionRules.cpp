/*
 * Computes experience, mood, conversation counts and timings from the values passed in, storing
 * nothing itself. Only the experience bar methods look anything up, taking the flows' goals from
 * the tables held by reference, which must outlive this object. The gain rules combine the lap and
 * mood bonuses, and the conversation rules all derive from a single recovery time instead of a
 * stored count.
 */
#include "game/state/ProgressionRules.h"

#include <algorithm>
#include <limits>

#include "game/state/EventNames.h"
#include "game/state/StateConfig.h"

namespace cfg = state_config;

namespace {

// Callers compute in 64 bits and narrow only here, so an overlarge sum stops at the end of the int
// range instead of wrapping.
int saturated(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

int ProgressionRules::maxExp(int flow) const { return tables_.maxExpOf(flow); }

int ProgressionRules::barStart(int flow) const {
    if (flow == 0) return 0;
    const Flow* current = tables_.findFlow(flow);
    return current ? tables_.maxExpOf(current->getBefore()) : 0;
}

int ProgressionRules::displayExp(int flow, int exp) const {
    // Stored experience is a running total, so the previous goal is taken off. With a previous
    // goal of 100 and a goal of 250, an exp of 130 shows as 30 of 150; displayMaxExp must subtract
    // the same start.
    return saturated(static_cast<std::int64_t>(exp) - barStart(flow));
}

int ProgressionRules::displayMaxExp(int flow) const {
    return saturated(static_cast<std::int64_t>(maxExp(flow)) - barStart(flow));
}

int ProgressionRules::lapBonus(int lap) { return lap < 2 ? 0 : 2; }

int ProgressionRules::moodBonus(int mood) {
    if (mood > 79) return 4;
    if (mood < 40) return 0;
    return 2;
}

int ProgressionRules::allBonus(int lap, int mood) { return lapBonus(lap) + 4 + moodBonus(mood); }

int ProgressionRules::expAfterGain(int exp, int amount, int tutorialStep, int lap, int mood) {
    // The tutorial hands out fixed amounts so that its steps play the same for everybody.
    std::int64_t adjusted = amount;
    // Step 0 means the tutorial is not running. An amount of 3 on lap 2 at mood 50 gives 3 * (2 +
    // 4 + 2) = 24. A step outside 0 to 10 leaves the amount as it is.
    if (tutorialStep == 0) {
        adjusted = static_cast<std::int64_t>(amount) * allBonus(lap, mood);
    } else if (tutorialStep >= 1 && tutorialStep <= 7) {
        adjusted = 1;
    } else if (tutorialStep >= 8 && tutorialStep <= 10) {
        adjusted = 50;
    }
    return saturated(exp + adjusted);
}

int ProgressionRules::moodAfter(int mood, std::int64_t change) {
    return static_cast<int>(std::clamp<std::int64_t>(mood + change, cfg::kMoodMin, cfg::kMoodMax));
}

ProgressionRules::MoodLoss ProgressionRules::loseMoodPoint(int mood, int now) {
    MoodLoss loss;
    // The old mood is compared with the lowest value of its band, so the event is set only for the
    // point that crosses the border.
    if (mood == cfg::kMoodHighBand) {
        loss.bandEvent = event_names::kMoodHighToMiddle;
    } else if (mood == cfg::kMoodMiddleBand) {
        loss.bandEvent = event_names::kMoodMiddleToLow;
    }
    loss.mood = mood - 1;
    // The interval follows the mood after the loss, so a point that leaves a band already uses the
    // next band's pace.
    int interval = cfg::kMoodLossSecondsLow;
    if (loss.mood >= cfg::kMoodHighBand) {
        interval = cfg::kMoodLossSecondsHigh;
    } else if (loss.mood >= cfg::kMoodMiddleBand) {
        interval = cfg::kMoodLossSecondsMiddle;
    }
    loss.nextLossTime = now + interval;
    return loss;
}

int ProgressionRules::talkCount(int recoveryTime, int now) {
    const std::int64_t remaining = static_cast<std::int64_t>(recoveryTime) - now;
    if (remaining <= 0) return cfg::kMaxTalkCount;
    // Taking 1 off before dividing rounds a started interval up. With remaining from 1 to
    // kTalkRecoverySeconds one conversation is missing; one second more and two are missing.
    return saturated(cfg::kMaxTalkCount - 1 - (remaining - 1) / cfg::kTalkRecoverySeconds);
}

int ProgressionRules::recoveryAfterTalk(int recoveryTime, int now) {
    // With a full count the wait starts now; otherwise it is added behind the recovery still
    // running, so spent conversations come back one after another.
    return saturated(static_cast<std::int64_t>(std::max(now, recoveryTime)) + cfg::kTalkRecoverySeconds);
}

int ProgressionRules::remainingTime(int recoveryTime, int now) {
    return saturated(static_cast<std::int64_t>(recoveryTime) - now);
}

// These multiples are the moments at which talkCount steps up, 0 included, when the last
// conversation returns.
bool ProgressionRules::countChangesAt(int remaining) { return remaining % cfg::kTalkRecoverySeconds == 0; }

int ProgressionRules::feverEnd(int now) { return now + cfg::kFeverSeconds; }

int ProgressionRules::itemsOwedFor(std::int64_t elapsed) { return saturated(elapsed / cfg::kAwaySecondsPerItem); }

int ProgressionRules::moodAfterAway(int mood, std::int64_t elapsed) {
    // The integer division counts whole intervals only, so a shorter absence costs no mood, and
    // moodAfter stops the result at the lower limit.
    return moodAfter(mood, -(elapsed / cfg::kAwaySecondsPerMood));
}
