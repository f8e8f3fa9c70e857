#pragma once
// The whole game state: master data, the saved state and the rules of the
// game. One instance per process, built on first use and never destroyed.
//
// Contents
//   1. Master data and scripts (file readers, records, cursors)
//   2. Saved state (properties, saved containers, switches, SaveData)
//   3. Rules (experience and flows, mood, conversations, daily counters,
//      item places, time away)
//
// A facade over parts that stand alone: the MasterTables it owns hold the
// master tables, SaveDataCodec encodes and decodes the stored format, and the
// ProgressionRules it owns do the arithmetic of the rules. This class keeps
// the state and ties the parts to the store, the clock and the events.
//
// Every change a rule makes is announced with a custom event through
// engine::EventDispatcher (names below). Times are whole seconds since the
// epoch read from engine::Clock. Main thread only.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <picojson.h>

#include "engine/base/Ref.h"
#include "engine/scene/RenderTexture.h"
#include "game/state/Character.h"
#include "game/state/Csv.h"
#include "game/state/Flow.h"
#include "game/state/ItemPrototype.h"
#include "game/state/LoginBonus.h"
#include "game/state/MasterTables.h"
#include "game/state/ProgressionRules.h"
#include "game/state/Property.h"
#include "game/state/SaveDataCodec.h"
#include "game/state/Story.h"
#include "game/state/StoryList.h"
#include "game/state/Talk.h"

class DataManager {
    // The parts behind the facade, first so that the members below that name
    // them are bound to built parts.
    MasterTables tables_;
    ProgressionRules rules_{tables_};
    /// Holds the saved containers, so that SaveDataCodec reads and writes them
    /// in place; its copies of the saved properties are filled just before an
    /// encoding and read back just after a decoding.
    SavedState saved_;

public:
    /// The singleton. The first call reads the master data and the saved
    /// state. A "SaveData" that is not a JSON object (or not text at all)
    /// starts a new game; one with members that do not decode keeps the
    /// others, and numbers out of their meaningful range read as the nearest
    /// meaningful ones. In each case the stored value is first copied to
    /// "SaveDataBackup<seconds>" (a second one within that second gets "-2",
    /// "-3"...; the key is named in "SaveDataBackupLatest") and one line is
    /// logged.
    static DataManager& getInstance();
    /// True once the first getInstance() has built the state. Timers that run
    /// from launch ask first, so they never read the master data before the
    /// download scene has brought it up to date.
    static bool isBuilt() { return instance_ != nullptr; }

    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    // ---- 1. Master data and scripts -------------------------------------

    /// Flow id -> flow, from "data/flow.csv".
    std::map<int, Flow>& flows = tables_.flows;
    /// Item group -> prototypes in column order, from "data/items.csv".
    std::map<int, std::vector<ItemPrototype>>& items = tables_.items;
    /// Album characters in file order, from "data/characters.csv".
    std::vector<Character>& characters = tables_.characters;
    /// Chapter list in file order, from "data/stories.csv".
    std::vector<StoryList>& storyLists = tables_.storyLists;
    /// Line id -> line of the story script last loaded.
    std::map<int, Story> stories;
    /// Pattern -> (line id -> line) of the talk script last loaded. Its size
    /// is the number of patterns.
    std::map<int, std::map<int, engine::RefPtr<Talk>>> talks;

    /// Master table readers; the constructor calls them once, in this order.
    void loadFlow(std::string_view fileName);
    void loadItem(std::string_view fileName);
    void loadCharacter(std::string_view fileName);
    void loadStoryList(std::string_view fileName);
    /// Replaces `stories` with a story script (a path such as "data/story/x.csv").
    /// StoryIndex is left alone.
    void loadStory(std::string_view fileName);
    /// Replaces `talks` and TmpCsv with a talk script. TalkPattern and TalkIndex are left alone.
    void loadTalk(std::string_view fileName);
    /// The login bonus days in file order; the caller owns the list.
    std::vector<LoginBonus> loadLoginBonus(std::string_view fileName) const;

    /// The story line whose id is StoryIndex, or null. Valid until the next loadStory.
    Story* getCurrentStory();
    /// The talk line at TalkPattern / TalkIndex, or null. Valid until the next loadTalk.
    Talk* getCurrentTalk();
    void nextStory();
    void nextTalk();
    /// Sd of the current flow; empty when CurrentFlow names no flow.
    std::string getCurrentSd() const;
    /// IconName of the current flow ("chara00"); empty when CurrentFlow names no flow.
    std::string getCurrentIconName() const;
    /// Story file of the flow named by NextFlow; empty when it names no flow.
    std::string getNextStoryFileName() const;

    /// The non-empty pieces of `text` between occurrences of `separator`, as integers.
    static std::vector<int> split(std::string_view text, char separator);
    /// The non-empty pieces of `text` between occurrences of `separator`.
    static std::vector<std::string> splitToString(std::string_view text, char separator);

    // ---- 2. Saved state ---------------------------------------------------

    /// Cumulative experience.
    STATE_PROPERTY(int, Exp, 0);
    /// Id of the current story line.
    STATE_PROPERTY(int, StoryIndex, 0);
    /// Id of the current talk line.
    STATE_PROPERTY(int, TalkIndex, 0);
    /// The lines of the talk script last loaded, in file order.
    STATE_LIST_PROPERTY(std::vector<Csv>, TmpCsv, {});
    /// 0 to 100.
    STATE_PROPERTY(int, Mood, 100);
    /// Moment at which the conversation count is full again.
    STATE_PROPERTY(int, TalkRecoveryTime, 0);
    /// Moment after which the next mood point is lost.
    STATE_PROPERTY(int, NextMoodTime, 0);
    STATE_PROPERTY(bool, BgmVol, true);
    /// Rewarded videos left today.
    STATE_PROPERTY(int, MovieCount, 8);
    /// 1 for the first play-through, then 2, 3 ...
    STATE_PROPERTY(int, LapCount, 1);
    /// Moment at which the current fever ends.
    STATE_PROPERTY(int, FeverTime, 0);
    /// Fevers left today.
    STATE_PROPERTY(int, FeverCnt, 2);
    /// Moment of the last daily reset or trip to the background.
    STATE_PROPERTY(int, LaunchTime, 0);
    /// Items owed to the room for the time spent away.
    STATE_PROPERTY(int, ItemCount, 0);
    STATE_PROPERTY(int, TalkPattern, 0);
    /// True while a story chapter is being played.
    STATE_PROPERTY(bool, InStory, false);
    /// Flow the hero becomes at the next level-up.
    STATE_PROPERTY(int, NextFlow, 0);
    STATE_PROPERTY(int, CurrentFlow, 0);
    /// Entering the main room shows an interstitial ad.
    STATE_PROPERTY(bool, Interstitial, false);
    /// Tutorial step, 1 to 12 while it runs; 0 when it is over.
    STATE_PROPERTY(int, TutorialNum, 1);
    /// Talk pattern used last time.
    STATE_PROPERTY(int, BeforeTalk, 0);
    /// A store review request is pending.
    STATE_PROPERTY(bool, ReviewFlg, false);
    /// The welcome notifications have not been scheduled yet.
    STATE_PROPERTY(bool, FirstLaunch, true);
    /// Moments at which a review request is still to be made.
    STATE_LIST_PROPERTY(std::vector<std::string>, ReviewPoint, {"FirstTalk", "Login3", "Login7"});
    /// Room places (1 to 5) without an item.
    STATE_LIST_PROPERTY(std::vector<int>, EmptyNode, {});
    /// Room places (1 to 5) holding an item.
    STATE_LIST_PROPERTY(std::vector<int>, FullNode, {});

    /// Saved containers.
    std::vector<int>& doneChara = saved_.doneChara;
    std::vector<int>& doneStill = saved_.doneStill;
    std::vector<std::string>& doneStory = saved_.doneStory;
    /// Story script file -> ids of the choice lines already taken.
    std::map<std::string, std::vector<int>>& selectHistory = saved_.selectHistory;
    /// Character id -> special voice / scene unlocked.
    std::map<int, std::string>& specialVoiceHistory = saved_.specialVoiceHistory;
    std::map<int, std::string>& specialSceneHistory = saved_.specialSceneHistory;
    /// Room place -> taps taken, experience and text of the item there.
    std::map<int, int>& tapCount = saved_.tapCount;
    std::map<int, int>& boyakiExp = saved_.boyakiExp;
    std::map<int, std::string>& boyakiWord = saved_.boyakiWord;

    /// Sound channel ("Bgm", "Se", "Voice") and notification kind ("Talk",
    /// "Movie") switches; stored under keys of their own by their setters.
    std::map<std::string, bool> soundConfig;
    std::map<std::string, bool> pushConfig;
    /// The "SaveData" object last read or about to be written; members
    /// unknown to the game are kept and written back unchanged.
    picojson::object saveData;

    /// Writes every saved property and container into `saveData` and returns
    /// a copy of it. Writes nothing to the store.
    picojson::value getSaveData();
    /// getSaveData(), serialised compactly: the text stored under "SaveData".
    std::string getSaveDataText();
    /// getSaveDataText() stored under "SaveData".
    void writeSaveData();
    /// Keeps the progress now: writeSaveData() (one transaction) unless the
    /// tutorial runs, whose state is never saved (it starts again). Called at
    /// every moment a player would hate to lose and by the periodic save.
    /// Returns whether it saved.
    bool saveProgress();
    /// Applies `saveData` to the properties and containers and reads the
    /// stored switches; called only while the instance is built.
    void loadData();

    /// A switch never set reads as false (and is added as false).
    bool getSoundConfig(const std::string& channel);
    bool getPushConfig(const std::string& kind);
    /// Sets the switch and stores the whole map. For "Bgm" the music is told
    /// at once through the listener set with setBgmSwitchListener.
    void setSoundConfig(const std::string& channel, bool on);
    void setPushConfig(const std::string& kind, bool on);

    /// Called with the new state of the "Bgm" switch whenever it is set;
    /// the app layer connects it to the audio channels (resume when on, mute
    /// when off). The state layer itself plays no sound.
    using BgmSwitchListener = std::function<void(bool on)>;
    void setBgmSwitchListener(BgmSwitchListener listener);

    bool needShowVideoRewardedAfterBackToMainSceneFromMovieRecommendScene() const;
    /// Stores the flag and flushes the store.
    void setNeedShowVideoRewardedAfterBackToMainSceneFromMovieRecommendScene(bool flag);

    /// Converters between containers and the JSON text inside "SaveData"
    /// (SaveDataCodec's). Writers give compact JSON; readers give an empty
    /// container for text that is not JSON of the expected kind and skip
    /// elements of the wrong type.
    static std::string arrayToJson(const std::vector<int>& values);
    static std::vector<int> jsonToArray(std::string_view text);
    static std::string vectStrToJson(const std::vector<std::string>& values);
    static std::vector<std::string> jsonToVectStr(std::string_view text);
    static std::string objectToJson(const std::map<std::string, std::vector<int>>& values);
    static std::map<std::string, std::vector<int>> jsonToObject(std::string_view text);
    static std::string objectStrToJson(const std::map<int, std::string>& values);
    static std::map<int, std::string> jsonToStrObject(std::string_view text);
    static std::string intintToJson(const std::map<int, int>& values);
    static std::map<int, int> jsonToIntint(std::string_view text);

    // ---- 3. Rules -----------------------------------------------------------

    /// Maxexp of the current flow (0 when CurrentFlow names no flow).
    int getMaxExp() const;
    /// Experience within the current flow's bar.
    int getDisplayExp() const;
    /// Length of the current flow's bar.
    int getDisplayMaxExp() const;
    /// 0 on the first lap, 2 afterwards.
    int getExpLapBonus() const;
    /// 4 in the high mood band, 2 in the middle, 0 in the low.
    int getExpKibunBonus() const;
    /// Lap bonus + 4 + mood bonus: 4 to 10.
    int getExpAllBonus() const;
    /// Adds experience (adjusted by the tutorial step or multiplied), runs
    /// levelUp when the goal is reached, then posts "ExpNotification".
    void expUp(int amount);
    /// Posts "LevelUpNotification", pins Exp at the goal, makes NextFlow
    /// current and logs the "LEVEL_UP" analytics event.
    void levelUp();

    /// Mood += amount, clamped to 0..100; posts "MoodNotification".
    void incrementMood(int amount);
    /// Loses one mood point (band events first); `dt` is ignored.
    void decrementMood(float dt);

    int getMaxTalkCount() const;
    /// Conversations available now (derived from TalkRecoveryTime).
    int getTalkCount() const;
    /// Spends one conversation; posts "TalkCountNotification".
    void decrementTalkCount();
    /// Seconds until the count is full (zero or negative when full). Posts
    /// "TalkCountNotification" when the value is a multiple of 1800.
    int getRemainingTime();
    /// Refills the conversations for one rewarded video; posts "TalkCountNotification".
    void recoverTalkCount();

    void recoverMovieCount();
    /// Starts a 25 s fever and spends `cost` fevers.
    void startFever(int cost);

    int getEmptyNodeCount() const;
    int getFullNodeCount() const;

    /// Applies the time spent in the background ("BackgroundTime") to
    /// ItemCount and Mood; always posts "ComeBack".
    void updateAllStatus();

    /// Captures the running scene into an image of the visible size (whole
    /// pixels) placed at the centre of the screen, and keeps it in place of
    /// the previous capture. The share layer shows and saves it.
    void setScreenShot();
    /// The kept capture; null before the first setScreenShot().
    engine::RenderTexture* getScreenShot() const { return screenShot_.get(); }

private:
    /// Writes every saved property and container into `saveData`.
    void updateSaveData();
    friend class DataManagerTesting;

    DataManager();
    virtual ~DataManager() = default;

    /// Copies the saved properties into `saved_`, and back.
    void copyPropertiesToSavedState();
    void copyPropertiesFromSavedState();
    /// Decodes the "SaveData" text; returns false (and leaves saveData
    /// empty) when it is not a JSON object.
    bool parseSaveData(const std::string& text, std::string& problem);
    void readSwitches(std::string_view key, std::map<std::string, bool>& switches);
    void storeSwitches(std::string_view key, const std::map<std::string, bool>& switches);
    void keepDamagedSaveData(const std::string& text, const std::string& problem);
    /// Out-of-range numbers of the loaded state read as the nearest meaningful
    /// ones; returns one "name old -> new" entry per value it moved.
    std::vector<std::string> keepSavedValuesInRange();
    /// `id` when the flow table has it (or is empty), else the nearest id it has, noted in `corrections`.
    int nearestFlowId(std::string_view name, int id, std::vector<std::string>& corrections) const;
    void keepTutorialStepInRange();
    void applyRoomPlaceRule();
    void applyRecoveryClockGuard();

    static DataManager* instance_;
    /// Names of the "SaveData" members the last loadData could not decode.
    std::vector<std::string> damagedMembers_;
    BgmSwitchListener bgmSwitchListener_;
    engine::RefPtr<engine::RenderTexture> screenShot_;
};
