/*
 * Converts the player's progress between SavedState and picojson objects, and the collections and
 * switches between C++ containers and JSON text. On the way out, encode turns each collection into
 * JSON text and stores that text as a string member, and text serialises the whole object. On the
 * way in, parse yields the object and decode goes through SaveDataReader, which hands each
 * collection string to a matching decoder. The decoders return false on damage but keep what they
 * could read. The public collection readers share those decoders and drop that result.
 */
#include "game/state/SaveDataCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "engine/json/JsonText.h"
#include "engine/json/JsonWriter.h"
#include "game/state/Util.h"

namespace {

/// A value that cannot be read (not JSON, a number beyond a double's range,
/// nesting too deep) fails like any other damage; nothing throws.
bool parseJson(std::string_view text, picojson::value& value, std::string* error = nullptr) {
    // The parser needs a string for its message, so a local one takes it and callers that pass
    // null can ignore it.
    std::string parseError;
    const bool parsed = engine::parseJsonText(text, value, parseError);
    if (error) *error = parseError;
    return parsed;
}

/// A JSON number truncated toward zero and clamped to int; none for other types.
std::optional<int> intOf(const picojson::value& value) {
    constexpr auto low = std::numeric_limits<int>::min();
    constexpr auto high = std::numeric_limits<int>::max();
    // Integers are tested first because picojson also reports them as double when its 64-bit
    // integers are enabled.
    if (value.is<std::int64_t>()) {
        const std::int64_t number = value.get<std::int64_t>();
        // A stored 3000000000 becomes 2147483647 instead of wrapping to a negative number.
        return static_cast<int>(number < low ? low : (number > high ? high : number));
    }
    if (value.is<double>()) {
        // 2.9 becomes 2 and -2.9 becomes -2.
        const double number = std::trunc(value.get<double>());
        // NaN compares false with both limits, so it would pass the clamp below and reach a cast
        // that is undefined for it.
        if (std::isnan(number)) return 0;
        return static_cast<int>(number < low ? low : (number > high ? high : number));
    }
    return std::nullopt;
}

// The cast selects picojson's integer constructor, so the value is held as an integer and not as a
// double.
picojson::value jsonInt(int number) { return picojson::value(static_cast<std::int64_t>(number)); }

// Decoders: fill `out` with what the text holds and report whether all of it
// had the expected shape. Text that is not JSON of the expected kind leaves
// `out` empty; elements of the wrong type are skipped.

std::optional<std::string> stringOf(const picojson::value& value) {
    if (value.is<std::string>()) return value.get<std::string>();
    return std::nullopt;
}

/// Appends the elements `convert` takes; false when it refused any.
template <typename T, typename Convert>
bool appendElements(const picojson::array& elements, std::vector<T>& out, Convert convert) {
    bool whole = true;
    for (const picojson::value& element : elements) {
        if (std::optional<T> converted = convert(element)) {
            out.push_back(std::move(*converted));
        } else {
            // The loop goes on after a refusal: as an int list, [1,"x",3] yields 1 and 3 and
            // returns false.
            whole = false;
        }
    }
    return whole;
}

bool decodeIntList(std::string_view text, std::vector<int>& out) {
    picojson::value value;
    // The type test must come before get, which requires a value of that type. Returning here
    // leaves out untouched.
    if (!parseJson(text, value) || !value.is<picojson::array>()) return false;
    return appendElements(value.get<picojson::array>(), out, intOf);
}

bool decodeStringList(std::string_view text, std::vector<std::string>& out) {
    picojson::value value;
    if (!parseJson(text, value) || !value.is<picojson::array>()) return false;
    return appendElements(value.get<picojson::array>(), out, stringOf);
}

bool decodeListMap(std::string_view text, std::map<std::string, std::vector<int>>& out) {
    picojson::value value;
    if (!parseJson(text, value) || !value.is<picojson::object>()) return false;
    bool whole = true;
    for (const auto& [name, member] : value.get<picojson::object>()) {
        if (!member.is<picojson::array>()) {
            whole = false;
            // Skipping before out[name] is reached means that a member which is not an array gets
            // no entry at all.
            continue;
        }
        // appendElements stands left of && so that it runs even when whole is already false; the
        // other way round, every list after the first damaged one would be lost. A list whose
        // elements are all refused still gets an empty entry.
        whole = appendElements(member.get<picojson::array>(), out[name], intOf) && whole;
    }
    return whole;
}

bool decodeStringMap(std::string_view text, std::map<int, std::string>& out) {
    picojson::value value;
    if (!parseJson(text, value) || !value.is<picojson::object>()) return false;
    bool whole = true;
    for (const auto& [name, member] : value.get<picojson::object>()) {
        if (member.is<std::string>()) {
            // JSON names are text, so the int key is parsed back from it. If two names parse to
            // the same number, the one later in the object's order wins.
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
        // Values follow the rules of intOf, so fractions are cut and large numbers clamped without
        // counting as damage.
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
/// that could not be decoded. An absent member leaves its value.
class SaveDataReader {
public:
    // Both arguments are kept by reference and must outlive the reader; damaged grows as members
    // are read.
    SaveDataReader(const picojson::object& object, std::vector<std::string>& damaged)
        : object_(object), damaged_(damaged) {}

    // There are three outcomes: an absent member changes nothing, a readable one sets out, and one
    // of another type leaves out alone and records the name.
    void number(const char* name, int& out) {
        const picojson::value* value = find(name);
        if (!value) return;
        const std::optional<int> decoded = intOf(*value);
        if (decoded) {
            out = *decoded;
        } else {
            damaged_.emplace_back(name);
        }
    }

    void boolean(const char* name, bool& out) {
        const picojson::value* value = find(name);
        if (!value) return;
        // Only true and false are accepted; a stored 0 or 1 counts as damaged and keeps the value.
        if (value->is<bool>()) {
            out = value->get<bool>();
        } else {
            damaged_.emplace_back(name);
        }
    }

    /// A collection is JSON text inside a string; text that is not JSON gives an
    /// empty collection, elements of the wrong type are left out, and a member
    /// that is not a string keeps the value.
    template <class Collection, class Decoder> void collection(const char* name, Decoder decode, Collection& out) {
        const picojson::value* value = find(name);
        if (!value) return;
        if (!value->is<std::string>()) {
            damaged_.emplace_back(name);
            return;
        }
        // Decoding goes into a fresh collection because the decoders only add. Reading straight
        // into out would mix the stored elements with those it already holds, such as the initial
        // ones of reviewPoint.
        Collection decoded;
        if (!decode(value->get<std::string>(), decoded)) damaged_.emplace_back(name);
        // The result is assigned even when the decoder reported damage, so the readable elements
        // survive and unreadable text empties the collection.
        out = std::move(decoded);
    }

private:
    // The pointer leads into the object itself, so no value is copied; null stands for an absent
    // member.
    const picojson::value* find(const char* name) const {
        const auto found = object_.find(name);
        return found == object_.end() ? nullptr : &found->second;
    }

    const picojson::object& object_;
    std::vector<std::string>& damaged_;
};

// Appends to the text instead of returning a new one, so that listMapText can write its lists in
// place.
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
    // The pairs point at the values in the map instead of copying them, which holds as long as
    // values is unchanged during the call.
    std::vector<std::pair<std::string, const Value*>> members;
    members.reserve(values.size());
    for (const auto& [key, value] : values)
        members.emplace_back(std::to_string(key), &value);
    // The map runs in numeric order, so the names have to be sorted again as text: keys 2, 10 and
    // -1 arrive as -1, 2, 10 and leave as "-1", "10", "2".
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text = "{";
    for (const auto& [name, value] : members) {
        // A length above 1 means that something follows the opening brace, so a comma is due.
        if (text.size() > 1) text += ',';
        engine::appendJsonString(text, name);
        text += ':';
        appendValue(text, *value);
    }
    return text += '}';
}

} // namespace

std::string SaveDataCodec::intListText(const std::vector<int>& values) {
    std::string text;
    appendIntList(text, values);
    return text;
}

std::vector<int> SaveDataCodec::intList(std::string_view text) {
    std::vector<int> values;
    // The decoder's verdict is dropped, so a caller cannot tell damaged text from an empty list;
    // decode is the path that reports damage.
    decodeIntList(text, values);
    return values;
}

std::string SaveDataCodec::stringListText(const std::vector<std::string>& values) {
    std::string text = "[";
    for (const std::string& value : values) {
        if (text.size() > 1) text += ',';
        engine::appendJsonString(text, value);
    }
    return text += ']';
}

std::vector<std::string> SaveDataCodec::stringList(std::string_view text) {
    std::vector<std::string> values;
    decodeStringList(text, values);
    return values;
}

// Map writers order members by the bytes of their names, as picojson::object
// does: int keys therefore appear in the order of their decimal text ("10"
// before "2"), like the members of "SaveData" itself.

std::string SaveDataCodec::listMapText(const std::map<std::string, std::vector<int>>& values) {
    std::string text = "{";
    // No sorting is needed here, unlike in intKeyedObject: the keys are strings and the map
    // already holds them in byte order.
    for (const auto& [name, list] : values) {
        if (text.size() > 1) text += ',';
        engine::appendJsonString(text, name);
        text += ':';
        appendIntList(text, list);
    }
    return text += '}';
}

std::map<std::string, std::vector<int>> SaveDataCodec::listMap(std::string_view text) {
    std::map<std::string, std::vector<int>> values;
    decodeListMap(text, values);
    return values;
}

// Keys become decimal names, so {3: "a"} is written as {"3":"a"}, which stringMap reads back.
std::string SaveDataCodec::stringMapText(const std::map<int, std::string>& values) {
    return intKeyedObject(values,
                          [](std::string& text, const std::string& value) { engine::appendJsonString(text, value); });
}

std::map<int, std::string> SaveDataCodec::stringMap(std::string_view text) {
    std::map<int, std::string> values;
    decodeStringMap(text, values);
    return values;
}

std::string SaveDataCodec::intMapText(const std::map<int, int>& values) {
    return intKeyedObject(values, [](std::string& text, int value) { engine::appendJsonInteger(text, value); });
}

std::map<int, int> SaveDataCodec::intMap(std::string_view text) {
    std::map<int, int> values;
    decodeIntMap(text, values);
    return values;
}

std::optional<picojson::object> SaveDataCodec::parse(std::string_view text, std::string& problem) {
    picojson::value value;
    std::string error;
    if (!parseJson(text, value, &error)) {
        // The message is a predicate without a subject, so the caller can put the name of the text
        // in front. On success problem is not changed.
        problem = "is not JSON (" + error + ")";
        return std::nullopt;
    }
    if (!value.is<picojson::object>()) {
        problem = "is not a JSON object";
        return std::nullopt;
    }
    // The object is moved out of the local value, which spares a copy of the whole save.
    return std::move(value.get<picojson::object>());
}

void SaveDataCodec::encode(const SavedState& state, picojson::object& object) {
    // Assigning by name replaces only that member, which is how members unknown to SavedState
    // survive in an object that was parsed earlier.
    const auto put = [&object](const char* name, picojson::value value) { object[name] = std::move(value); };
    // Wraps finished JSON text as a string value. With doneChara holding 1 and 2, the member
    // becomes the string "[1,2]" and not a JSON array, which is the form
    // SaveDataReader::collection requires.
    const auto text = [](std::string json) { return picojson::value(std::move(json)); };
    // The names here must match those in decode exactly. A name changed on one side only would
    // read as absent, and decode would keep the old value without reporting it.
    put("BgmVol", picojson::value(state.bgmVol));
    put("BoyakiExp", text(intMapText(state.boyakiExp)));
    put("BoyakiWord", text(stringMapText(state.boyakiWord)));
    put("CurrentFlow", jsonInt(state.currentFlow));
    put("DoneChara", text(intListText(state.doneChara)));
    put("DoneStill", text(intListText(state.doneStill)));
    put("DoneStory", text(stringListText(state.doneStory)));
    put("EmptyNode", text(intListText(state.emptyNode)));
    put("Exp", jsonInt(state.exp));
    put("FeverCnt", jsonInt(state.feverCnt));
    put("FirstLaunch", picojson::value(state.firstLaunch));
    put("FullNode", text(intListText(state.fullNode)));
    put("InStory", picojson::value(state.inStory));
    put("Lap", jsonInt(state.lapCount));
    put("Mood", jsonInt(state.mood));
    put("MovieCount", jsonInt(state.movieCount));
    put("NextFlow", jsonInt(state.nextFlow));
    put("ReviewPoint", text(stringListText(state.reviewPoint)));
    put("SelectHistory", text(listMapText(state.selectHistory)));
    put("SpecialSceneHistory", text(stringMapText(state.specialSceneHistory)));
    put("SpecialVoiceHistory", text(stringMapText(state.specialVoiceHistory)));
    put("TalkRecoveryTime", jsonInt(state.talkRecoveryTime));
    put("TapCount", text(intMapText(state.tapCount)));
}

std::vector<std::string> SaveDataCodec::decode(const picojson::object& object, SavedState& state) {
    std::vector<std::string> damaged;
    // The reader adds to damaged as it goes, so the order of the calls below is the order of the
    // returned names. Members do not depend on each other, and one that is damaged does not stop
    // the rest.
    SaveDataReader read(object, damaged);
    read.number("CurrentFlow", state.currentFlow);
    read.number("NextFlow", state.nextFlow);
    read.number("Exp", state.exp);
    read.number("Lap", state.lapCount);
    read.number("FeverCnt", state.feverCnt);
    read.number("Mood", state.mood);
    read.boolean("BgmVol", state.bgmVol);
    read.boolean("InStory", state.inStory);
    read.collection("DoneChara", decodeIntList, state.doneChara);
    read.collection("DoneStill", decodeIntList, state.doneStill);
    read.collection("EmptyNode", decodeIntList, state.emptyNode);
    read.collection("FullNode", decodeIntList, state.fullNode);
    read.collection("DoneStory", decodeStringList, state.doneStory);
    read.collection("SelectHistory", decodeListMap, state.selectHistory);
    read.collection("SpecialVoiceHistory", decodeStringMap, state.specialVoiceHistory);
    read.collection("SpecialSceneHistory", decodeStringMap, state.specialSceneHistory);
    read.number("TalkRecoveryTime", state.talkRecoveryTime);
    read.number("MovieCount", state.movieCount);
    // A new game starts with entries in this list. An absent member keeps them, while a stored
    // "[]" replaces them with an empty list.
    read.collection("ReviewPoint", decodeStringList, state.reviewPoint);
    read.collection("TapCount", decodeIntMap, state.tapCount);
    read.collection("BoyakiExp", decodeIntMap, state.boyakiExp);
    read.collection("BoyakiWord", decodeStringMap, state.boyakiWord);
    read.boolean("FirstLaunch", state.firstLaunch);
    return damaged;
}

std::string SaveDataCodec::text(const picojson::object& object) { return engine::writeJson(object); }

std::string SaveDataCodec::switchesText(const std::map<std::string, bool>& switches) {
    picojson::object object;
    // Goes through a picojson object, so the writer does the quoting of names, and an empty map
    // gives an object without members.
    for (const auto& [name, on] : switches)
        object.emplace(name, picojson::value(on));
    return engine::writeJson(picojson::value(std::move(object)));
}

bool SaveDataCodec::decodeSwitches(std::string_view text, std::map<std::string, bool>& switches) {
    picojson::value value;
    if (!parseJson(text, value) || !value.is<picojson::object>()) return false;
    for (const auto& [name, member] : value.get<picojson::object>()) {
        // Switches are merged: those the text does not name keep their state. A member that is not
        // a boolean is passed over and the result is still true, so this damage is not reported.
        if (member.is<bool>()) switches[name] = member.get<bool>();
    }
    return true;
}
