// DataManager: the progression rules applied to the state, through
// ProgressionRules, and the events that announce them.

#include "engine/base/Clock.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/EventDispatcher.h"
#include "game/state/DataManager.h"
#include "game/state/EventNames.h"
#include "game/state/StateConfig.h"
#include "game/state/Util.h"

namespace cfg = state_config;

namespace {

// Applies the progression rules for experience, mood, conversations, fevers and time spent away.
// The methods read the state through its getters, let ProgressionRules work out the result and
// store it through the setters, and many then post an event. The longest path runs from expUp
// through levelUp to saveProgress. The number of conversations left is not stored: it is derived
// from the recovery time and the clock.
void post(std::string_view eventName) { engine::EventDispatcher::getInstance().dispatchCustomEvent(eventName); }

} // namespace

int DataManager::getMaxExp() const { return rules_.maxExp(getCurrentFlow()); }

int DataManager::getDisplayExp() const { return rules_.displayExp(getCurrentFlow(), getExp()); }

int DataManager::getDisplayMaxExp() const { return rules_.displayMaxExp(getCurrentFlow()); }

int DataManager::getExpLapBonus() const { return ProgressionRules::lapBonus(getLapCount()); }

int DataManager::getExpKibunBonus() const { return ProgressionRules::moodBonus(getMood()); }

int DataManager::getExpAllBonus() const { return ProgressionRules::allBonus(getLapCount(), getMood()); }

void DataManager::expUp(int amount) {
    setExp(ProgressionRules::expAfterGain(getExp(), amount, getTutorialNum(), getLapCount(), getMood()));
    if (getExp() >= getMaxExp()) levelUp();
    post(event_names::kExp);
}

// The order matters: getMaxExp reads the current flow, so experience is pinned to the old goal
// before the flow changes. With a goal of 100 and 130 experience, 100 is kept and the other 30 are
// dropped.
void DataManager::levelUp() {
    post(event_names::kLevelUp);
    setExp(getMaxExp());
    setCurrentFlow(getNextFlow());
    engine::Analytics::get().logEvent("LEVEL_UP", "LEVEL_UP", Util::parseString(getCurrentFlow()), getCurrentFlow());
    saveProgress();
}

void DataManager::incrementMood(int amount) {
    setMood(ProgressionRules::moodAfter(getMood(), amount));
    post(event_names::kMood);
}

// At mood 0 nothing is posted or rescheduled. The band event goes out before setMood, so a
// listener called during a fall from 80 to 79 still reads 80.
void DataManager::decrementMood(float /*dt*/) {
    if (getMood() <= 0) return;
    const ProgressionRules::MoodLoss loss = ProgressionRules::loseMoodPoint(getMood(), engine::Clock::now());
    if (!loss.bandEvent.empty()) post(loss.bandEvent);
    setMood(loss.mood);
    post(event_names::kMood);
    setNextMoodTime(loss.nextLossTime);
}

int DataManager::getMaxTalkCount() const { return cfg::kMaxTalkCount; }

int DataManager::getTalkCount() const {
    return ProgressionRules::talkCount(getTalkRecoveryTime(), engine::Clock::now());
}

void DataManager::decrementTalkCount() {
    setTalkRecoveryTime(ProgressionRules::recoveryAfterTalk(getTalkRecoveryTime(), engine::Clock::now()));
    post(event_names::kTalkCount);
}

// Not a plain getter: a call that lands on a step of the recovery clock also posts kTalkCount.
int DataManager::getRemainingTime() {
    const int remaining = ProgressionRules::remainingTime(getTalkRecoveryTime(), engine::Clock::now());
    if (ProgressionRules::countChangesAt(remaining)) post(event_names::kTalkCount);
    return remaining;
}

void DataManager::recoverTalkCount() {
    setTalkRecoveryTime(engine::Clock::now());
    setMovieCount(getMovieCount() - 1);
    post(event_names::kTalkCount);
}

void DataManager::recoverMovieCount() { setMovieCount(cfg::kMoviesPerDay); }

void DataManager::startFever(int cost) {
    setFeverTime(ProgressionRules::feverEnd(engine::Clock::now()));
    setFeverCnt(getFeverCnt() - cost);
}

int DataManager::getEmptyNodeCount() const { return static_cast<int>(getEmptyNode().size()); }

int DataManager::getFullNodeCount() const { return static_cast<int>(getFullNode().size()); }

void DataManager::updateAllStatus() {
    const int backgroundTime = engine::KeyValueStore::getInstance().getIntegerForKey(cfg::kBackgroundTimeKey, 0);
    // A stored time of 0, also the default for an absent key, counts as no time away and leaves
    // mood and item count alone.
    if (backgroundTime != 0) {
        // Widened before the subtraction, so that two distant int times cannot overflow.
        const std::int64_t elapsed = static_cast<std::int64_t>(engine::Clock::now()) - backgroundTime;
        setItemCount(ProgressionRules::itemsOwedFor(elapsed));
        setMood(ProgressionRules::moodAfterAway(getMood(), elapsed));
    }
    post(event_names::kComeBack);
}
