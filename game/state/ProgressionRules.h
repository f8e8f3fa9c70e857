#pragma once
// The arithmetic of the progression rules: experience and its bars, mood,
// the conversation count, fevers and the time spent away. Values in, values
// out: the caller keeps the state, posts the events and reads "now" from the
// engine clock. Results that would pass an int's range stop at its ends.

#include <cstdint>
#include <string_view>

#include "game/state/MasterTables.h"

class ProgressionRules {
public:
    /// The flows whose goals the experience bars follow; kept by reference.
    explicit ProgressionRules(const MasterTables& tables) : tables_(tables) {}

    // ---- Experience ---------------------------------------------------------

    /// The goal of `flow` (0 when there is no such flow).
    int maxExp(int flow) const;
    /// Where the bar of `flow` starts: the goal of the flow before it (0 for flow 0 or an unknown flow).
    int barStart(int flow) const;
    /// `exp` within the bar of `flow`.
    int displayExp(int flow, int exp) const;
    /// The length of the bar of `flow`.
    int displayMaxExp(int flow) const;
    /// 0 on the first lap, 2 afterwards.
    static int lapBonus(int lap);
    /// 4 in the high mood band, 2 in the middle, 0 in the low.
    static int moodBonus(int mood);
    /// Lap bonus + 4 + mood bonus: 4 to 10.
    static int allBonus(int lap, int mood);
    /// The experience after a gain of `amount`: fixed amounts during the
    /// tutorial's steps 1 to 10, multiplied by allBonus once it is over.
    static int expAfterGain(int exp, int amount, int tutorialStep, int lap, int mood);

    // ---- Mood ---------------------------------------------------------------

    /// `mood` + `change`, within 0..100.
    static int moodAfter(int mood, std::int64_t change);
    struct MoodLoss {
        int mood = 0;
        /// Moment after which the next point is lost.
        int nextLossTime = 0;
        /// The band event of a mood that leaves its band; empty when it stays.
        std::string_view bandEvent;
    };
    /// One point lost from `mood` (above 0) at `now`.
    static MoodLoss loseMoodPoint(int mood, int now);

    // ---- Conversations --------------------------------------------------------

    /// Conversations available at `now` when the count is full again at `recoveryTime`.
    static int talkCount(int recoveryTime, int now);
    /// The recovery time after one conversation is spent at `now`.
    static int recoveryAfterTalk(int recoveryTime, int now);
    /// Seconds until the count is full (zero or negative when full).
    static int remainingTime(int recoveryTime, int now);
    /// Whether the count changes when `remaining` seconds are left.
    static bool countChangesAt(int remaining);

    // ---- Fever and time away ------------------------------------------------

    /// The moment a fever started at `now` ends.
    static int feverEnd(int now);
    /// Items owed to the room for `elapsed` seconds away.
    static int itemsOwedFor(std::int64_t elapsed);
    /// `mood` after `elapsed` seconds away.
    static int moodAfterAway(int mood, std::int64_t elapsed);

private:
    const MasterTables& tables_;
};
