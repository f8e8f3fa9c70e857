#pragma once
// The stored format of the player's progress: the "SaveData" JSON object,
// whose collections are JSON texts inside string members, and the JSON
// objects of switches. Pure encoding: no store, no clock, no log, so the
// acceptance of damaged and edited saves is decided here alone.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <picojson.h>

/// Every member of "SaveData" the game reads and writes, with the values of
/// a new game. Member names in the comments are the stored ones.
struct SavedState {
    int currentFlow = 0;
    int nextFlow = 0;
    int exp = 0;
    /// "Lap".
    int lapCount = 1;
    int feverCnt = 2;
    int mood = 100;
    bool bgmVol = true;
    bool inStory = false;
    int talkRecoveryTime = 0;
    int movieCount = 8;
    bool firstLaunch = true;
    std::vector<int> doneChara;
    std::vector<int> doneStill;
    std::vector<int> emptyNode;
    std::vector<int> fullNode;
    std::vector<std::string> doneStory;
    std::vector<std::string> reviewPoint{"FirstTalk", "Login3", "Login7"};
    std::map<std::string, std::vector<int>> selectHistory;
    std::map<int, std::string> specialVoiceHistory;
    std::map<int, std::string> specialSceneHistory;
    std::map<int, int> tapCount;
    std::map<int, int> boyakiExp;
    std::map<int, std::string> boyakiWord;

    bool operator==(const SavedState&) const = default;
};

class SaveDataCodec {
public:
    /// The object in a stored "SaveData" text; none when the text is not a
    /// JSON object, with `problem` saying why.
    static std::optional<picojson::object> parse(std::string_view text, std::string& problem);
    /// Writes every member of `state` into `object`; other members are kept.
    static void encode(const SavedState& state, picojson::object& object);
    /// Reads the members `object` holds into `state` (an absent one leaves its
    /// value) and returns, in reading order, the names of those that could not
    /// be decoded. A number or switch of the wrong type keeps its value; a
    /// collection that is not JSON of its kind reads as empty, and one with
    /// elements of the wrong type keeps the others.
    static std::vector<std::string> decode(const picojson::object& object, SavedState& state);
    /// `object` serialised compactly, members in the order of their names' bytes.
    static std::string text(const picojson::object& object);

    /// The switches as a JSON object of booleans.
    static std::string switchesText(const std::map<std::string, bool>& switches);
    /// Sets the switches `text` holds; members that are not booleans are
    /// skipped. Returns false, leaving `switches` alone, when the text is not
    /// a JSON object.
    static bool decodeSwitches(std::string_view text, std::map<std::string, bool>& switches);

    /// The collections inside "SaveData". Writers give compact JSON, maps with
    /// their members in the order of their names' bytes; readers give an empty
    /// collection for text that is not JSON of the expected kind and skip
    /// elements of the wrong type.
    static std::string intListText(const std::vector<int>& values);
    static std::vector<int> intList(std::string_view text);
    static std::string stringListText(const std::vector<std::string>& values);
    static std::vector<std::string> stringList(std::string_view text);
    static std::string listMapText(const std::map<std::string, std::vector<int>>& values);
    static std::map<std::string, std::vector<int>> listMap(std::string_view text);
    static std::string stringMapText(const std::map<int, std::string>& values);
    static std::map<int, std::string> stringMap(std::string_view text);
    static std::string intMapText(const std::map<int, int>& values);
    static std::map<int, int> intMap(std::string_view text);
};
