// DataManager: the saved state between its properties and the store, through
// SaveDataCodec, and the stored switches.

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/KeyValueStore.h"
#include "game/state/DataManager.h"
#include "game/state/SaveDataCodec.h"
#include "game/state/StateConfig.h"
#include "game/state/Util.h"

namespace cfg = state_config;

// Carries the game state between the DataManager properties and the key-value store. Saving runs
// from the properties to saved_, then to the JSON object saveData, then to text under one key;
// loading takes the same steps backwards, with parseSaveData filling saveData before loadData
// reads it. The sound and push switches travel apart from this, under their own keys. Text that
// cannot be used can be set aside under a backup key. The JSON conversions are thin calls into
// SaveDataCodec.
std::string DataManager::arrayToJson(const std::vector<int>& values) { return SaveDataCodec::intListText(values); }

std::vector<int> DataManager::jsonToArray(std::string_view text) { return SaveDataCodec::intList(text); }

std::string DataManager::vectStrToJson(const std::vector<std::string>& values) {
    return SaveDataCodec::stringListText(values);
}

std::vector<std::string> DataManager::jsonToVectStr(std::string_view text) { return SaveDataCodec::stringList(text); }

std::string DataManager::objectToJson(const std::map<std::string, std::vector<int>>& values) {
    return SaveDataCodec::listMapText(values);
}

std::map<std::string, std::vector<int>> DataManager::jsonToObject(std::string_view text) {
    return SaveDataCodec::listMap(text);
}

std::string DataManager::objectStrToJson(const std::map<int, std::string>& values) {
    return SaveDataCodec::stringMapText(values);
}

std::map<int, std::string> DataManager::jsonToStrObject(std::string_view text) {
    return SaveDataCodec::stringMap(text);
}

std::string DataManager::intintToJson(const std::map<int, int>& values) { return SaveDataCodec::intMapText(values); }

std::map<int, int> DataManager::jsonToIntint(std::string_view text) { return SaveDataCodec::intMap(text); }

// Must list the same members as copyPropertiesFromSavedState. A member left out here would be
// saved with whatever saved_ last held; one left out there would be decoded but never reach its
// property.
void DataManager::copyPropertiesToSavedState() {
    saved_.currentFlow = getCurrentFlow();
    saved_.nextFlow = getNextFlow();
    saved_.exp = getExp();
    saved_.lapCount = getLapCount();
    saved_.feverCnt = getFeverCnt();
    saved_.mood = getMood();
    saved_.bgmVol = getBgmVol();
    saved_.inStory = getInStory();
    saved_.talkRecoveryTime = getTalkRecoveryTime();
    saved_.movieCount = getMovieCount();
    saved_.firstLaunch = getFirstLaunch();
    saved_.emptyNode = getEmptyNode();
    saved_.fullNode = getFullNode();
    saved_.reviewPoint = getReviewPoint();
}

void DataManager::copyPropertiesFromSavedState() {
    setCurrentFlow(saved_.currentFlow);
    setNextFlow(saved_.nextFlow);
    setExp(saved_.exp);
    setLapCount(saved_.lapCount);
    setFeverCnt(saved_.feverCnt);
    setMood(saved_.mood);
    setBgmVol(saved_.bgmVol);
    setInStory(saved_.inStory);
    setTalkRecoveryTime(saved_.talkRecoveryTime);
    setMovieCount(saved_.movieCount);
    setFirstLaunch(saved_.firstLaunch);
    setEmptyNode(saved_.emptyNode);
    setFullNode(saved_.fullNode);
    setReviewPoint(saved_.reviewPoint);
}

// The copy comes first because encode reads saved_, not the properties; without it the last saved
// or loaded values would be written again.
void DataManager::updateSaveData() {
    copyPropertiesToSavedState();
    SaveDataCodec::encode(saved_, saveData);
}

// The returned value holds its own copy of the object, so changing it does not change saveData.
picojson::value DataManager::getSaveData() {
    updateSaveData();
    return picojson::value(saveData);
}

std::string DataManager::getSaveDataText() {
    updateSaveData();
    return SaveDataCodec::text(saveData);
}

void DataManager::writeSaveData() {
    engine::KeyValueStore::getInstance().setStringForKey(cfg::kSaveDataKey, getSaveDataText());
}

// Writes nothing during tutorial steps 1 to kLastTutorialStep; step 0 and steps past the last one
// do write. The result tells whether a write was made, not whether the store succeeded. A direct
// call to writeSaveData skips this check.
bool DataManager::saveProgress() {
    if (getTutorialNum() >= 1 && getTutorialNum() <= cfg::kLastTutorialStep) return false;
    writeSaveData();
    return true;
}

// On failure saveData stays as it was and problem gains a closing phrase for the log. On success
// only saveData changes; the properties follow when loadData runs.
bool DataManager::parseSaveData(const std::string& text, std::string& problem) {
    std::optional<picojson::object> object = SaveDataCodec::parse(text, problem);
    if (!object) {
        problem += "; starting a new game";
        return false;
    }
    saveData = std::move(*object);
    return true;
}

void DataManager::loadData() {
    // Fills saved_ with the present property values first, so a member that decode does not write
    // comes back with its current value instead of a stale one.
    copyPropertiesToSavedState();
    damagedMembers_ = SaveDataCodec::decode(saveData, saved_);
    copyPropertiesFromSavedState();
    readSwitches(cfg::kSoundConfigKey, soundConfig);
    readSwitches(cfg::kPushConfigKey, pushConfig);
}

void DataManager::readSwitches(std::string_view key, std::map<std::string, bool>& switches) {
    const std::string text = engine::KeyValueStore::getInstance().getStringForKey(key);
    // An absent or empty entry leaves the switches at their present values without a warning.
    if (text.empty()) return;
    if (!SaveDataCodec::decodeSwitches(text, switches))
        engine::logWarning(std::string(key) + " is not a JSON object of switches; keeping the defaults");
}

void DataManager::storeSwitches(std::string_view key, const std::map<std::string, bool>& switches) {
    engine::KeyValueStore::getInstance().setStringForKey(key, SaveDataCodec::switchesText(switches));
}

// Compares the text with the latest backup only, so finding the same damaged text at each start
// adds no further copies. Texts A, B, A in turn would still make three.
void DataManager::keepDamagedSaveData(const std::string& text, const std::string& problem) {
    auto& store = engine::KeyValueStore::getInstance();
    const std::string latestKey = store.getStringForKey(cfg::kSaveDataBackupLatestKey);
    if (!latestKey.empty() && store.getStringForKey(latestKey) == text) {
        engine::logWarning("SaveData " + problem + "; this text is already kept under " + latestKey);
        return;
    }
    // Two damaged texts found within one second each keep their own key.
    const std::string stamp = std::string(cfg::kSaveDataBackupPrefix) + Util::parseString(engine::Clock::now());
    std::string backupKey = stamp;
    // Looks for a free key so that no earlier backup is overwritten: if the stamp is taken, it
    // tries the stamp with -2, then -3, and so on.
    for (int copy = 2; store.hasKey(backupKey); ++copy)
        backupKey = stamp + "-" + Util::parseString(copy);
    // The text is stored before the pointer to it, so the latest key does not name a backup that
    // has yet to be written.
    store.setStringForKey(backupKey, text);
    store.setStringForKey(cfg::kSaveDataBackupLatestKey, backupKey);
    engine::logError("SaveData " + problem + "; the stored text is kept under " + backupKey);
}
