/*
 * Builds the game state at launch and holds the small accessors around it. The constructor sets
 * defaults, loads the master tables, decodes the stored save over the defaults, then repairs what
 * does not fit: ranges, tutorial step, room places and recovery time. Raw text that was damaged or
 * corrected is backed up before a later save can replace it. The remaining methods look up flow
 * data in the tables or keep the switches in step with the store.
 */
#include "game/state/DataManager.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/KeyValueStore.h"
#include "game/state/SavedRange.h"
#include "game/state/StateConfig.h"

namespace cfg = state_config;

// Set only after the constructor has returned, so isBuilt() stays false during loading. Nothing
// the constructor runs may call getInstance(): it would start a second build.
DataManager* DataManager::instance_ = nullptr;

DataManager& DataManager::getInstance() {
    // Built on first use and never destroyed: every scene may reach the
    // state until the process ends.
    if (!instance_) instance_ = new DataManager();
    return *instance_;
}

DataManager::DataManager() {
    auto& store = engine::KeyValueStore::getInstance();
    // A recovery time of now means a full conversation count, which is what a game without a save
    // starts with.
    setTalkRecoveryTime(engine::Clock::now());

    // The tables come before the save because nearestFlowId() checks flow ids against them.
    loadFlow(cfg::kFlowFile);
    loadItem(cfg::kItemFile);
    loadCharacter(cfg::kCharacterFile);
    loadStoryList(cfg::kStoryListFile);

    setFeverTime(engine::Clock::now());
    setLaunchTime(store.getIntegerForKey(cfg::kLaunchTimeKey, 0));
    if (getLaunchTime() == 0) setLaunchTime(engine::Clock::now());

    // Defaults, in place before loadData() reads the stored switches.
    soundConfig = {{"Bgm", true}, {"Se", true}, {"Voice", true}};
    pushConfig = {{"Talk", true}, {"Movie", true}};
    setReviewPoint({"FirstTalk", "Login3", "Login7"});

    const std::optional<engine::KeyValueStore::StoredText> stored = store.getStoredText(cfg::kSaveDataKey);
    const std::string savedText = stored ? stored->text : std::string();
    if (stored && !stored->isString) {
        // Never written by the game: outside damage, kept before the next save replaces it.
        keepDamagedSaveData(savedText, "is a number, not JSON text; starting a new game");
    } else if (!savedText.empty()) {
        std::string problem;
        if (parseSaveData(savedText, problem)) {
            loadData();
            std::string members;
            for (const std::string& member : damagedMembers_)
                members += (members.empty() ? "" : ", ") + member;
            if (!members.empty()) problem = "has damaged members (" + members + ") that take their defaults";
            const std::string corrected = saved_range::describe(keepSavedValuesInRange());
            if (!corrected.empty()) {
                const std::string outOfRange =
                    "values out of range read as the nearest meaningful ones (" + corrected + ")";
                // Both kinds of damage end up in one message, joined by "; ", so a save with a
                // damaged member and an out-of-range number is still backed up only once.
                problem += problem.empty() ? "has " + outOfRange : "; " + outOfRange;
            }
        }
        if (!problem.empty()) keepDamagedSaveData(savedText, problem);
    }

    // The step has a key of its own outside "SaveData"; without it the tutorial starts at 1. It
    // must be read and corrected before applyRoomPlaceRule(), which depends on it.
    setTutorialNum(store.getIntegerForKey(cfg::kTutorialKey, 1));
    keepTutorialStepInRange();
    applyRoomPlaceRule();
    applyRecoveryClockGuard();
    // Added only when missing, so a save that already lists the story does not gain a duplicate at
    // each launch.
    if (std::find(doneStory.begin(), doneStory.end(), cfg::kAlwaysDoneStory) == doneStory.end()) {
        doneStory.emplace_back(cfg::kAlwaysDoneStory);
    }
}

void DataManager::loadFlow(std::string_view fileName) { tables_.loadFlow(fileName); }

void DataManager::loadItem(std::string_view fileName) { tables_.loadItem(fileName); }

void DataManager::loadCharacter(std::string_view fileName) { tables_.loadCharacter(fileName); }

void DataManager::loadStoryList(std::string_view fileName) { tables_.loadStoryList(fileName); }

// Uses a static reader, so the list is not kept in tables_.
std::vector<LoginBonus> DataManager::loadLoginBonus(std::string_view fileName) const {
    return MasterTables::readLoginBonus(fileName);
}

std::string DataManager::getCurrentSd() const {
    const Flow* flow = tables_.findFlow(getCurrentFlow());
    return flow ? flow->getSd() : std::string{};
}

std::string DataManager::getCurrentIconName() const {
    const Flow* flow = tables_.findFlow(getCurrentFlow());
    return flow ? flow->getIconName() : std::string{};
}

std::string DataManager::getNextStoryFileName() const {
    const Flow* flow = tables_.findFlow(getNextFlow());
    return flow ? flow->getStory() : std::string{};
}

void DataManager::keepTutorialStepInRange() {
    // A step past the last one means the tutorial is over; a negative one,
    // which no rule writes, reads as the nearest step: over as well.
    std::vector<std::string> corrections;
    // With no real upper limit here, only negative steps are moved and logged: -3 becomes 0.
    setTutorialNum(
        saved_range::clamp(cfg::kTutorialKey, getTutorialNum(), {0, std::numeric_limits<int>::max()}, corrections));
    if (!corrections.empty())
        engine::logWarning("stored " + saved_range::describe(corrections) + ": the tutorial is over");
    // Reset without a log line, unlike a negative step.
    if (getTutorialNum() > cfg::kLastTutorialStep) setTutorialNum(0);
}

void DataManager::applyRoomPlaceRule() {
    std::vector<int> allPlaces;
    for (int place = 1; place <= cfg::kRoomPlaceCount; ++place)
        allPlaces.push_back(place);
    // During the tutorial every place starts with a bubble.
    if (getTutorialNum() >= 1 && getTutorialNum() <= cfg::kLastTutorialStep) {
        // Replaces whatever lists were saved; the check below then passes.
        setEmptyNode({});
        setFullNode(allPlaces);
    }
    // Every place must be in one list exactly once: a place outside 1..5, or
    // one listed twice, would never hold a bubble again.
    std::vector<int> listed = getEmptyNode();
    listed.insert(listed.end(), getFullNode().begin(), getFullNode().end());
    std::sort(listed.begin(), listed.end());
    // Sorted, the two lists together must read 1 to 5. Empty {2,4} with full {1,3} lacks 5, so all
    // five places become empty; two empty lists end the same way.
    if (listed != allPlaces) {
        setEmptyNode(allPlaces);
        setFullNode({});
    }
}

void DataManager::applyRecoveryClockGuard() {
    // A clock moved far ahead or back must not lock the conversations.
    const int now = engine::Clock::now();
    // Widened to long long so that extreme stored values cannot overflow the subtraction. Moving
    // the time to now makes the count full at once.
    if (static_cast<long long>(getTalkRecoveryTime()) - now > cfg::kRecoveryClockGuardSeconds) {
        setTalkRecoveryTime(now);
    }
    if (static_cast<long long>(now) - getTalkRecoveryTime() > cfg::kRecoveryClockGuardSeconds) {
        setTalkRecoveryTime(now);
    }
}

// operator[] inserts a missing channel, so the method cannot be const and the new entry is stored
// with the map at the next set.
bool DataManager::getSoundConfig(const std::string& channel) { return soundConfig[channel]; }

bool DataManager::getPushConfig(const std::string& kind) { return pushConfig[kind]; }

void DataManager::setSoundConfig(const std::string& channel, bool on) {
    soundConfig[channel] = on;
    // Runs after the map is updated, so a listener that reads the switch sees the new value. It is
    // called even when the value did not change, and skipped while no listener is set.
    if (channel == "Bgm" && bgmSwitchListener_) bgmSwitchListener_(on);
    storeSwitches(cfg::kSoundConfigKey, soundConfig);
}

void DataManager::setPushConfig(const std::string& kind, bool on) {
    pushConfig[kind] = on;
    storeSwitches(cfg::kPushConfigKey, pushConfig);
}

// Replaces the previous listener and does not call the new one with the current state.
void DataManager::setBgmSwitchListener(BgmSwitchListener listener) { bgmSwitchListener_ = std::move(listener); }

// Read from the store on each call, not from a member; a flag never stored reads as false.
bool DataManager::needShowVideoRewardedAfterBackToMainSceneFromMovieRecommendScene() const {
    return engine::KeyValueStore::getInstance().getBoolForKey(cfg::kNeedShowVideoRewardedKey, false);
}

void DataManager::setNeedShowVideoRewardedAfterBackToMainSceneFromMovieRecommendScene(bool flag) {
    auto& store = engine::KeyValueStore::getInstance();
    store.setBoolForKey(cfg::kNeedShowVideoRewardedKey, flag);
    store.flush();
}
