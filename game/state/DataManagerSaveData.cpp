// DataManager: the "SaveData" object, its collection encodings and the
// stored switches.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/json/JsonText.h"
#include "engine/json/JsonWriter.h"
#include "engine/platform/KeyValueStore.h"
#include "game/state/DataManager.h"
#include "game/state/StateConfig.h"
#include "game/state/Util.h"

namespace cfg = state_config;

namespace {

/// A value that cannot be read (not JSON, a number beyond a double's range,
/// nesting too deep) fails like any other damage; nothing throws.
bool parseJson(std::string_view text, picojson::value& value, std::string* error = nullptr) {
    std::string parseError;
    const bool parsed = engine::parseJsonText(text, value, parseError);
    if (error) *error = parseError;
    return parsed;
}

/// A JSON number truncated toward zero and clamped to int; none for other types.
std::optional<int> intOf(const picojson::value& value) {
    constexpr auto low = std::numeric_limits<int>::min();
    constexpr auto high = std::numeric_limits<int>::max();
    if (value.is<std::int64_t>()) {
        const std::int64_t number = value.get<std::int64_t>();
        return static_cast<int>(number < low ? low : (number > high ? high : number));
    }
    if (value.is<double>()) {
        const double number = std::trunc(value.get<double>());
        if (std::isnan(number)) return 0;
        return static_cast<int>(number < low ? low : (number > high ? high : number));
    }
    return std::nullopt;
}

picojson::value jsonInt(int number) { return picojson::value(static_cast<std::int64_t>(number)); }

// Decoders: fill `out` with what the text holds and report whether all of it
// had the expected shape. Text that is not JSON of the expected kind leaves
// `out` empty; elements of the wrong type are skipped.

bool decodeIntList(std::string_view text, std::vector<int>& out) {
    picojson::value value;
    if (!parseJson(text, value) || !value.is<picojson::array>()) return false;
    bool whole = true;
    for (const picojson::value& element : value.get<picojson::array>()) {
        const std::optional<int> number = intOf(element);
        if (number) {
            out.push_back(*number);
        } else {
            whole = false;
        }
    }
    return whole;
}

bool decodeStringList(std::string_view text, std::vector<std::string>& out) {
    picojson::value value;
    if (!parseJson(text, value) || !value.is<picojson::array>()) return false;
    bool whole = true;
    for (const picojson::value& element : value.get<picojson::array>()) {
        if (element.is<std::string>()) {
            out.push_back(element.get<std::string>());
        } else {
            whole = false;
        }
    }
    return whole;
}

bool decodeListMap(std::string_view text, std::map<std::string, std::vector<int>>& out) {
    picojson::value value;
    if (!parseJson(text, value) || !value.is<picojson::object>()) return false;
    bool whole = true;
    for (const auto& [name, member] : value.get<picojson::object>()) {
        if (!member.is<picojson::array>()) {
            whole = false;
            continue;
        }
        std::vector<int>& list = out[name];
        for (const picojson::value& element : member.get<picojson::array>()) {
            const std::optional<int> number = intOf(element);
            if (number) {
                list.push_back(*number);
            } else {
                whole = false;
            }
        }
    }
    return whole;
}

bool decodeStringMap(std::string_view text, std::map<int, std::string>& out) {
    picojson::value value;
    if (!parseJson(text, value) || !value.is<picojson::object>()) return false;
    bool whole = true;
    for (const auto& [name, member] : value.get<picojson::object>()) {
        if (member.is<std::string>()) {
            out[Util::stringParse<int>(name)] = member.get<std::string>();
        } else {
            whole = false;
        }
    }
    return whole;
}

bool decodeIntMap(std::string_view text, std::map<int, int>& out) {
    picojson::value value;
    if (!parseJson(text, value) || !value.is<picojson::object>()) return false;
    bool whole = true;
    for (const auto& [name, member] : value.get<picojson::object>()) {
        const std::optional<int> number = intOf(member);
        if (number) {
            out[Util::stringParse<int>(name)] = *number;
        } else {
            whole = false;
        }
    }
    return whole;
}

/// Reads the members of one "SaveData" object and collects the names of those
/// that could not be decoded. An absent member leaves its default.
class SaveDataReader {
public:
    SaveDataReader(const picojson::object& object, std::vector<std::string>& damaged)
        : object_(object), damaged_(damaged) {}

    template <class Setter> void number(const char* name, Setter set) {
        const picojson::value* value = find(name);
        if (!value) return;
        const std::optional<int> decoded = intOf(*value);
        if (decoded) {
            set(*decoded);
        } else {
            damaged_.emplace_back(name);
        }
    }

    template <class Setter> void boolean(const char* name, Setter set) {
        const picojson::value* value = find(name);
        if (!value) return;
        if (value->is<bool>()) {
            set(value->get<bool>());
        } else {
            damaged_.emplace_back(name);
        }
    }

    /// A collection is JSON text inside a string; text that is not JSON gives an
    /// empty collection, elements of the wrong type are left out, and a member
    /// that is not a string keeps the default.
    template <class Collection, class Decoder, class Setter>
    void collection(const char* name, Decoder decode, Setter set) {
        const picojson::value* value = find(name);
        if (!value) return;
        if (!value->is<std::string>()) {
            damaged_.emplace_back(name);
            return;
        }
        Collection decoded;
        if (!decode(value->get<std::string>(), decoded)) damaged_.emplace_back(name);
        set(std::move(decoded));
    }

private:
    const picojson::value* find(const char* name) const {
        const auto found = object_.find(name);
        return found == object_.end() ? nullptr : &found->second;
    }

    const picojson::object& object_;
    std::vector<std::string>& damaged_;
};

void appendIntList(std::string& text, const std::vector<int>& values) {
    text += '[';
    for (std::size_t index = 0; index < values.size(); ++index) {
        if (index) text += ',';
        engine::appendJsonInteger(text, values[index]);
    }
    text += ']';
}

/// A JSON object of `values` with their int keys as member names, in the
/// order of those names' bytes.
template <class Value, class AppendValue>
std::string intKeyedObject(const std::map<int, Value>& values, AppendValue appendValue) {
    std::vector<std::pair<std::string, const Value*>> members;
    members.reserve(values.size());
    for (const auto& [key, value] : values)
        members.emplace_back(std::to_string(key), &value);
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text = "{";
    for (const auto& [name, value] : members) {
        if (text.size() > 1) text += ',';
        engine::appendJsonString(text, name);
        text += ':';
        appendValue(text, *value);
    }
    return text += '}';
}

} // namespace

std::string DataManager::arrayToJson(const std::vector<int>& values) {
    std::string text;
    appendIntList(text, values);
    return text;
}

std::vector<int> DataManager::jsonToArray(std::string_view text) {
    std::vector<int> values;
    decodeIntList(text, values);
    return values;
}

std::string DataManager::vectStrToJson(const std::vector<std::string>& values) {
    std::string text = "[";
    for (const std::string& value : values) {
        if (text.size() > 1) text += ',';
        engine::appendJsonString(text, value);
    }
    return text += ']';
}

std::vector<std::string> DataManager::jsonToVectStr(std::string_view text) {
    std::vector<std::string> values;
    decodeStringList(text, values);
    return values;
}

// Map writers order members by the bytes of their names, as picojson::object
// does: int keys therefore appear in the order of their decimal text ("10"
// before "2"), like the members of "SaveData" itself.

std::string DataManager::objectToJson(const std::map<std::string, std::vector<int>>& values) {
    std::string text = "{";
    for (const auto& [name, list] : values) {
        if (text.size() > 1) text += ',';
        engine::appendJsonString(text, name);
        text += ':';
        appendIntList(text, list);
    }
    return text += '}';
}

std::map<std::string, std::vector<int>> DataManager::jsonToObject(std::string_view text) {
    std::map<std::string, std::vector<int>> values;
    decodeListMap(text, values);
    return values;
}

std::string DataManager::objectStrToJson(const std::map<int, std::string>& values) {
    return intKeyedObject(values,
                          [](std::string& text, const std::string& value) { engine::appendJsonString(text, value); });
}

std::map<int, std::string> DataManager::jsonToStrObject(std::string_view text) {
    std::map<int, std::string> values;
    decodeStringMap(text, values);
    return values;
}

std::string DataManager::intintToJson(const std::map<int, int>& values) {
    return intKeyedObject(values, [](std::string& text, int value) { engine::appendJsonInteger(text, value); });
}

std::map<int, int> DataManager::jsonToIntint(std::string_view text) {
    std::map<int, int> values;
    decodeIntMap(text, values);
    return values;
}

void DataManager::updateSaveData() {
    const auto put = [this](const char* name, picojson::value value) { saveData[name] = std::move(value); };
    const auto text = [](std::string json) { return picojson::value(std::move(json)); };
    put("BgmVol", picojson::value(getBgmVol()));
    put("BoyakiExp", text(intintToJson(boyakiExp)));
    put("BoyakiWord", text(objectStrToJson(boyakiWord)));
    put("CurrentFlow", jsonInt(getCurrentFlow()));
    put("DoneChara", text(arrayToJson(doneChara)));
    put("DoneStill", text(arrayToJson(doneStill)));
    put("DoneStory", text(vectStrToJson(doneStory)));
    put("EmptyNode", text(arrayToJson(getEmptyNode())));
    put("Exp", jsonInt(getExp()));
    put("FeverCnt", jsonInt(getFeverCnt()));
    put("FirstLaunch", picojson::value(getFirstLaunch()));
    put("FullNode", text(arrayToJson(getFullNode())));
    put("InStory", picojson::value(getInStory()));
    put("Lap", jsonInt(getLapCount()));
    put("Mood", jsonInt(getMood()));
    put("MovieCount", jsonInt(getMovieCount()));
    put("NextFlow", jsonInt(getNextFlow()));
    put("ReviewPoint", text(vectStrToJson(getReviewPoint())));
    put("SelectHistory", text(objectToJson(selectHistory)));
    put("SpecialSceneHistory", text(objectStrToJson(specialSceneHistory)));
    put("SpecialVoiceHistory", text(objectStrToJson(specialVoiceHistory)));
    put("TalkRecoveryTime", jsonInt(getTalkRecoveryTime()));
    put("TapCount", text(intintToJson(tapCount)));
}

picojson::value DataManager::getSaveData() {
    updateSaveData();
    return picojson::value(saveData);
}

std::string DataManager::getSaveDataText() {
    updateSaveData();
    return engine::writeJson(saveData);
}

void DataManager::writeSaveData() {
    engine::KeyValueStore::getInstance().setStringForKey(cfg::kSaveDataKey, getSaveDataText());
}

bool DataManager::saveProgress() {
    if (getTutorialNum() >= 1 && getTutorialNum() <= cfg::kLastTutorialStep) return false;
    writeSaveData();
    return true;
}

bool DataManager::parseSaveData(const std::string& text, std::string& problem) {
    picojson::value value;
    std::string error;
    if (!parseJson(text, value, &error)) {
        problem = "is not JSON (" + error + "); starting a new game";
        return false;
    }
    if (!value.is<picojson::object>()) {
        problem = "is not a JSON object; starting a new game";
        return false;
    }
    saveData = std::move(value.get<picojson::object>());
    return true;
}

void DataManager::loadData() {
    damagedMembers_.clear();
    SaveDataReader read(saveData, damagedMembers_);
    read.number("CurrentFlow", [this](int value) { setCurrentFlow(value); });
    read.number("NextFlow", [this](int value) { setNextFlow(value); });
    read.number("Exp", [this](int value) { setExp(value); });
    read.number("Lap", [this](int value) { setLapCount(value); });
    read.number("FeverCnt", [this](int value) { setFeverCnt(value); });
    read.number("Mood", [this](int value) { setMood(value); });
    read.boolean("BgmVol", [this](bool value) { setBgmVol(value); });
    read.boolean("InStory", [this](bool value) { setInStory(value); });
    using IntList = std::vector<int>;
    using StringList = std::vector<std::string>;
    read.collection<IntList>("DoneChara", decodeIntList, [this](IntList value) { doneChara = std::move(value); });
    read.collection<IntList>("DoneStill", decodeIntList, [this](IntList value) { doneStill = std::move(value); });
    read.collection<IntList>("EmptyNode", decodeIntList, [this](IntList value) { setEmptyNode(std::move(value)); });
    read.collection<IntList>("FullNode", decodeIntList, [this](IntList value) { setFullNode(std::move(value)); });
    read.collection<StringList>("DoneStory", decodeStringList,
                                [this](StringList value) { doneStory = std::move(value); });
    read.collection<std::map<std::string, IntList>>("SelectHistory", decodeListMap,
                                                    [this](auto value) { selectHistory = std::move(value); });
    read.collection<std::map<int, std::string>>("SpecialVoiceHistory", decodeStringMap,
                                                [this](auto value) { specialVoiceHistory = std::move(value); });
    read.collection<std::map<int, std::string>>("SpecialSceneHistory", decodeStringMap,
                                                [this](auto value) { specialSceneHistory = std::move(value); });
    read.number("TalkRecoveryTime", [this](int value) { setTalkRecoveryTime(value); });
    read.number("MovieCount", [this](int value) { setMovieCount(value); });
    read.collection<StringList>("ReviewPoint", decodeStringList,
                                [this](StringList value) { setReviewPoint(std::move(value)); });
    read.collection<std::map<int, int>>("TapCount", decodeIntMap, [this](auto value) { tapCount = std::move(value); });
    read.collection<std::map<int, int>>("BoyakiExp", decodeIntMap,
                                        [this](auto value) { boyakiExp = std::move(value); });
    read.collection<std::map<int, std::string>>("BoyakiWord", decodeStringMap,
                                                [this](auto value) { boyakiWord = std::move(value); });
    read.boolean("FirstLaunch", [this](bool value) { setFirstLaunch(value); });

    readSwitches(cfg::kSoundConfigKey, soundConfig);
    readSwitches(cfg::kPushConfigKey, pushConfig);
}

void DataManager::readSwitches(std::string_view key, std::map<std::string, bool>& switches) {
    const std::string text = engine::KeyValueStore::getInstance().getStringForKey(key);
    if (text.empty()) return;
    picojson::value value;
    if (!parseJson(text, value) || !value.is<picojson::object>()) {
        engine::logWarning(std::string(key) + " is not a JSON object of switches; keeping the defaults");
        return;
    }
    for (const auto& [name, member] : value.get<picojson::object>()) {
        if (member.is<bool>()) switches[name] = member.get<bool>();
    }
}

void DataManager::storeSwitches(std::string_view key, const std::map<std::string, bool>& switches) {
    picojson::object object;
    for (const auto& [name, on] : switches)
        object.emplace(name, picojson::value(on));
    engine::KeyValueStore::getInstance().setStringForKey(key, engine::writeJson(picojson::value(std::move(object))));
}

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
    for (int copy = 2; store.hasKey(backupKey); ++copy)
        backupKey = stamp + "-" + Util::parseString(copy);
    store.setStringForKey(backupKey, text);
    store.setStringForKey(cfg::kSaveDataBackupLatestKey, backupKey);
    engine::logError("SaveData " + problem + "; the stored text is kept under " + backupKey);
}
