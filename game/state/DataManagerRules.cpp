// DataManager: the progression rules.

#include <algorithm>
#include <cstdint>
#include <limits>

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

void post(std::string_view eventName) { engine::EventDispatcher::getInstance().dispatchCustomEvent(eventName); }

int clampMood(std::int64_t mood) {
    return static_cast<int>(std::clamp<std::int64_t>(mood, cfg::kMoodMin, cfg::kMoodMax));
}

int saturated(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

int DataManager::maxExpOf(int flowId) const {
    const Flow* flow = findFlow(flowId);
    return flow ? flow->getMaxexp() : 0;
}

int DataManager::getMaxExp() const { return maxExpOf(getCurrentFlow()); }

int DataManager::getDisplayExp() const {
    if (getCurrentFlow() == 0) return getExp();
    const Flow* current = findFlow(getCurrentFlow());
    return saturated(static_cast<std::int64_t>(getExp()) - (current ? maxExpOf(current->getBefore()) : 0));
}

int DataManager::getDisplayMaxExp() const {
    if (getCurrentFlow() == 0) return getMaxExp();
    const Flow* current = findFlow(getCurrentFlow());
    return saturated(static_cast<std::int64_t>(getMaxExp()) - (current ? maxExpOf(current->getBefore()) : 0));
}

int DataManager::getExpLapBonus() const { return getLapCount() < 2 ? 0 : 2; }

int DataManager::getExpKibunBonus() const {
    if (getMood() > 79) return 4;
    if (getMood() < 40) return 0;
    return 2;
}

int DataManager::getExpAllBonus() const { return getExpLapBonus() + 4 + getExpKibunBonus(); }

void DataManager::expUp(int amount) {
    // The tutorial hands out fixed amounts so that its steps play the same for everybody.
    std::int64_t adjusted = amount;
    const int step = getTutorialNum();
    if (step == 0) {
        adjusted = static_cast<std::int64_t>(amount) * getExpAllBonus();
    } else if (step >= 1 && step <= 7) {
        adjusted = 1;
    } else if (step >= 8 && step <= 10) {
        adjusted = 50;
    }
    setExp(saturated(getExp() + adjusted));
    if (getExp() >= getMaxExp()) levelUp();
    post(event_names::kExp);
}

void DataManager::levelUp() {
    post(event_names::kLevelUp);
    setExp(getMaxExp());
    setCurrentFlow(getNextFlow());
    engine::Analytics::get().logEvent("LEVEL_UP", "LEVEL_UP", Util::parseString(getCurrentFlow()), getCurrentFlow());
    saveProgress();
}

void DataManager::incrementMood(int amount) {
    setMood(clampMood(static_cast<std::int64_t>(getMood()) + amount));
    post(event_names::kMood);
}

void DataManager::decrementMood(float /*dt*/) {
    if (getMood() <= 0) return;
    const int now = engine::Clock::now();
    if (getMood() == cfg::kMoodHighBand) {
        post(event_names::kMoodHighToMiddle);
    } else if (getMood() == cfg::kMoodMiddleBand) {
        post(event_names::kMoodMiddleToLow);
    }
    setMood(getMood() - 1);
    post(event_names::kMood);
    int interval = cfg::kMoodLossSecondsLow;
    if (getMood() >= cfg::kMoodHighBand) {
        interval = cfg::kMoodLossSecondsHigh;
    } else if (getMood() >= cfg::kMoodMiddleBand) {
        interval = cfg::kMoodLossSecondsMiddle;
    }
    setNextMoodTime(now + interval);
}

int DataManager::getMaxTalkCount() const { return cfg::kMaxTalkCount; }

int DataManager::getTalkCount() const {
    const std::int64_t remaining = static_cast<std::int64_t>(getTalkRecoveryTime()) - engine::Clock::now();
    if (remaining <= 0) return cfg::kMaxTalkCount;
    return saturated(cfg::kMaxTalkCount - 1 - (remaining - 1) / cfg::kTalkRecoverySeconds);
}

void DataManager::decrementTalkCount() {
    const int now = engine::Clock::now();
    setTalkRecoveryTime(
        saturated(static_cast<std::int64_t>(std::max(now, getTalkRecoveryTime())) + cfg::kTalkRecoverySeconds));
    post(event_names::kTalkCount);
}

int DataManager::getRemainingTime() {
    const int remaining = saturated(static_cast<std::int64_t>(getTalkRecoveryTime()) - engine::Clock::now());
    // The count changes exactly when the remaining time crosses a step.
    if (remaining % cfg::kTalkRecoverySeconds == 0) post(event_names::kTalkCount);
    return remaining;
}

void DataManager::recoverTalkCount() {
    setTalkRecoveryTime(engine::Clock::now());
    setMovieCount(getMovieCount() - 1);
    post(event_names::kTalkCount);
}

void DataManager::recoverMovieCount() { setMovieCount(cfg::kMoviesPerDay); }

void DataManager::startFever(int cost) {
    setFeverTime(engine::Clock::now() + cfg::kFeverSeconds);
    setFeverCnt(getFeverCnt() - cost);
}

int DataManager::getEmptyNodeCount() const { return static_cast<int>(getEmptyNode().size()); }

int DataManager::getFullNodeCount() const { return static_cast<int>(getFullNode().size()); }

void DataManager::updateAllStatus() {
    const int backgroundTime = engine::KeyValueStore::getInstance().getIntegerForKey(cfg::kBackgroundTimeKey, 0);
    if (backgroundTime != 0) {
        const std::int64_t elapsed = static_cast<std::int64_t>(engine::Clock::now()) - backgroundTime;
        setItemCount(saturated(elapsed / cfg::kAwaySecondsPerItem));
        setMood(clampMood(getMood() - elapsed / cfg::kAwaySecondsPerMood));
    }
    post(event_names::kComeBack);
}
