// pomeline-state: builds the game state from the content and a data folder,
// applies the rules a developer asks for, and prints a summary. Any action
// saves the state as the app does when it goes to the background (which is
// not at all while the tutorial runs).
//
//   pomeline-state [--content DIR] [--lang ja|en] [--data-dir DIR] [--clock-offset S]
//                  [--finish-tutorial] [--tap N] [--talk] [--mood N] [--away S] [--chapter-end]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "game/state/DataManager.h"
#include "game/state/Util.h"

namespace {

// What the command line asks for, with the defaults that hold when an argument is absent. `mood`
// and `away` are optional so that a given 0 differs from no request.
struct Options {
    std::string content = "content";
    std::string language = "ja";
    std::string dataDirectory;
    int clockOffset = 0;
    bool finishTutorial = false;
    int taps = 0;
    bool talk = false;
    std::optional<int> mood;
    std::optional<int> away;
    bool chapterEnd = false;

    // Decides whether the run saves. `--mood 0` and `--away 0` count as actions because the
    // optionals hold a value, while `--tap 0` does not.
    bool hasActions() const { return finishTutorial || taps > 0 || talk || mood || away || chapterEnd; }
};

const char* const kUsage =
    "usage: pomeline-state [--content DIR] [--lang ja|en] [--data-dir DIR] [--clock-offset S]\n"
    "                      [--finish-tutorial] [--tap N] [--talk] [--mood N] [--away S] [--chapter-end]\n"
    "  --content DIR      folder holding res/ and res_en/ (default: content)\n"
    "  --lang ja|en       content language (default: ja)\n"
    "  --data-dir DIR     the store's folder (default: $XDG_DATA_HOME/pomeline, else ~/.local/share/pomeline)\n"
    "  --clock-offset S   seconds added to the clock (travel in time)\n"
    "  --finish-tutorial  end the tutorial as the tutorial layer does\n"
    "  --tap N            tap N times on the current personality's grumbles\n"
    "  --talk             spend one conversation\n"
    "  --mood N           change the mood by N\n"
    "  --away S           come back after S seconds in the background\n"
    "  --chapter-end      finish the pending chapter, naming the next personality\n"
    "Any action saves the state afterwards, unless the tutorial is still running.\n";

// An environment variable that is set but empty counts as unset. Without a usable HOME the path
// starts at the current folder.
std::string defaultDataDirectory() {
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome) {
        return std::string(dataHome) + "/pomeline/";
    }
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/pomeline/";
}

// Refuses text with anything but digits and signs before it is parsed, so "1.5", "7s" and " 7"
// fail here. Text such as "+-" gets past this check, and its result rests on the parse.
std::optional<int> wholeNumber(const std::string& text) {
    if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return std::nullopt;
    return Util::stringParse<int>(text);
}

/// Fills `options` from the command line; returns an error message, empty when fine.
std::string parse(int argc, char** argv, Options& options) {
    using Handler = std::function<std::string(const std::string&)>;
    // Turns a setter for an int into a handler that checks the text first. The setter is copied
    // into the returned lambda, which runs after this one has returned.
    const auto number = [](auto store) -> Handler {
        return [store](const std::string& value) -> std::string {
            const std::optional<int> parsed = wholeNumber(value);
            if (!parsed) return "wants a whole number, not '" + value + "'";
            store(*parsed);
            return {};
        };
    };
    // Each handler stores its value and returns an empty string, or returns the reason for
    // refusing it. They hold references to `options`, so they must not outlive it. A negative tap
    // count is raised to 0 here and so asks for no action.
    const std::map<std::string, Handler> withValue = {
        {"--content", [&](const std::string& value) { return options.content = value, std::string{}; }},
        {"--data-dir", [&](const std::string& value) { return options.dataDirectory = value, std::string{}; }},
        {"--lang",
         [&](const std::string& value) {
             if (value != "ja" && value != "en") return "wants ja or en, not '" + value + "'";
             options.language = value;
             return std::string{};
         }},
        {"--clock-offset", number([&](int value) { options.clockOffset = value; })},
        {"--tap", number([&](int value) { options.taps = std::max(value, 0); })},
        {"--mood", number([&](int value) { options.mood = value; })},
        {"--away", number([&](int value) { options.away = value; })},
    };
    const std::map<std::string, bool*> flags = {{"--finish-tutorial", &options.finishTutorial},
                                                {"--talk", &options.talk},
                                                {"--chapter-end", &options.chapterEnd}};
    // Stops at the first error, leaving in `options` what was stored before it. When an argument
    // is repeated, the last value wins.
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (const auto flag = flags.find(argument); flag != flags.end()) {
            *flag->second = true;
        } else if (const auto handler = withValue.find(argument); handler != withValue.end()) {
            if (index + 1 >= argc) return argument + " wants a value";
            // The increment consumes the value, so it is not looked up as an argument itself and
            // `--mood -5` works. The handler's reason is put after the argument's name, as in
            // "--tap wants a whole number, not 'x'".
            if (std::string error = handler->second(argv[++index]); !error.empty()) return argument + " " + error;
        } else {
            return "unknown argument '" + argument + "'";
        }
    }
    return {};
}

// Finds the grumbles through the current flow, then feeds their experience to `expUp` one tap at a
// time. An unknown flow, a missing group and an empty group all end in the same message, which
// also keeps the modulo below from dividing by zero. The group is looked up once and serves every
// tap of the call.
void tap(DataManager& data, int taps) {
    const Flow* flow = data.flows.count(data.getCurrentFlow()) ? &data.flows.at(data.getCurrentFlow()) : nullptr;
    const auto group = flow ? data.items.find(flow->getBoyaki()) : data.items.end();
    if (group == data.items.end() || group->second.empty()) {
        std::cout << "no grumbles for the current personality; nothing tapped\n";
        return;
    }
    // Five taps finish a bubble; the next bubble takes the next grumble of the group.
    for (int index = 0; index < taps; ++index) {
        // With three grumbles, taps 0 to 4 use the first, 5 to 9 the second, 10 to 14 the third,
        // and tap 15 starts over (15 / 5 % 3 = 0).
        const ItemPrototype& item = group->second[(index / 5) % group->second.size()];
        data.expUp(item.getExp());
    }
}

/// What the story scene does when a chapter ends, with the next personality
/// named by the chapter being the one after the current.
void endChapter(DataManager& data) {
    const int current = data.getCurrentFlow();
    const auto flow = data.flows.find(current);
    const std::string chapter = "data/story/" + (flow == data.flows.end() ? std::string{} : flow->second.getStory());
    // The lists of finished chapters and characters take an entry once, so ending the same chapter
    // on a later lap adds nothing.
    if (std::find(data.doneStory.begin(), data.doneStory.end(), chapter) == data.doneStory.end()) {
        data.doneStory.push_back(chapter);
    }
    if (flow != data.flows.end()) {
        const int chara = flow->second.getCharaId();
        if (std::find(data.doneChara.begin(), data.doneChara.end(), chara) == data.doneChara.end()) {
            data.doneChara.push_back(chara);
        }
    }
    data.setInStory(false);
    // Up to flow 11 just the next flow is named and the current one stays: ending 11 sets the next
    // to 12. From 12 on, the code below starts a new lap.
    if (current <= 11) {
        data.setNextFlow(current + 1);
        return;
    }
    // Both flows go back to 0 and the experience is cleared, while `doneStory` and `doneChara` are
    // kept, so the album carries over to the next lap. The recovery time of 0 lies in the past, so
    // the summary prints no "full in" note.
    data.setNextFlow(0);
    data.setCurrentFlow(0);
    data.setExp(0);
    data.setLapCount(data.getLapCount() + 1);
    data.setMood(100);
    data.setTalkRecoveryTime(0);
    data.setFeverCnt(2);
}

// Steps 1 to 12 count as running; 0 means the tutorial is over, as the summary prints it.
bool tutorialRuns(const DataManager& data) { return data.getTutorialNum() >= 1 && data.getTutorialNum() <= 12; }

// Puts everything into one batch with a single commit. One reading of the clock serves both times,
// so they cannot differ by a second. `BackgroundTime` is the key that `--away` sets back.
void saveLikeGoingToBackground(DataManager& data) {
    const int now = engine::Clock::now();
    engine::KeyValueStore::getInstance().commit(engine::KeyValueStore::Batch()
                                                    .setInteger("LaunchTime", now)
                                                    .setInteger("ItemCount", data.getItemCount())
                                                    .setInteger("BackgroundTime", now)
                                                    .setString("SaveData", data.getSaveDataText()));
}

// Uses UTC so that the output does not depend on the machine's time zone. The text takes 23
// characters and its terminator, which fits the buffer.
std::string utcText(int seconds) {
    const std::time_t time = seconds;
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

// Joins the numbers with spaces, {3, 5} giving "3 5"; an empty list gives "-" so that its place in
// the summary is not blank.
std::string listText(const std::vector<int>& values) {
    std::string text;
    for (int value : values) {
        if (!text.empty()) text += ' ';
        text += Util::parseString(value);
    }
    return text.empty() ? "-" : text;
}

// Prints the state held in memory, whether or not it is saved afterwards. A current flow missing
// from the master data gets a placeholder name instead of a failed lookup.
void printSummary(DataManager& data) {
    const auto flow = data.flows.find(data.getCurrentFlow());
    const std::string name = flow == data.flows.end() ? "(unknown flow)" : flow->second.getCharaName();
    std::cout << "clock          " << utcText(engine::Clock::now()) << "\n"
              << "store          " << engine::KeyValueStore::getInstance().getDatabasePath() << "\n"
              << "tutorial step  " << data.getTutorialNum() << (data.getTutorialNum() == 0 ? " (over)" : "") << "\n"
              << "lap            " << data.getLapCount() << "\n"
              << "personality    " << data.getCurrentFlow() << " " << name << " (next " << data.getNextFlow() << ")\n"
              << "experience     " << data.getDisplayExp() << " / " << data.getDisplayMaxExp() << " (total "
              << data.getExp() << ", multiplier x" << data.getExpAllBonus() << ")\n"
              << "mood           " << data.getMood() << "\n"
              << "conversations  " << data.getTalkCount() << " / " << data.getMaxTalkCount();
    // The recovery time is a moment on the clock, not a duration: 1000 with the clock at 940
    // prints 60 s. A moment already past prints nothing.
    const int remaining = data.getTalkRecoveryTime() - engine::Clock::now();
    if (remaining > 0) std::cout << " (full in " << remaining << " s)";
    std::cout << "\n"
              << "videos today   " << data.getMovieCount() << "\n"
              << "fevers today   " << data.getFeverCnt() << "\n"
              << "items owed     " << data.getItemCount() << "\n"
              << "places         free " << listText(data.getEmptyNode()) << ", taken " << listText(data.getFullNode())
              << "\n"
              << "album          characters " << listText(data.doneChara) << ", stills " << listText(data.doneStill)
              << ", scripts seen " << data.doneStory.size() << "\n"
              << "next chapter   " << (data.getNextStoryFileName().empty() ? "-" : data.getNextStoryFileName()) << "\n"
              << "master data    " << data.flows.size() << " flows, " << data.items.size() << " item groups, "
              << data.characters.size() << " characters, " << data.storyLists.size() << " chapters, "
              << data.loadLoginBonus("data/loginbonus.csv").size() << " login bonus days\n";
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    // Looked for before parsing, so `--help` wins even next to an argument that would be refused.
    for (int index = 1; index < argc; ++index) {
        if (std::string(argv[index]) == "--help") {
            std::cout << kUsage;
            return 0;
        }
    }
    if (const std::string error = parse(argc, argv, options); !error.empty()) {
        std::cerr << "pomeline-state: " << error << "\n" << kUsage;
        return 2;
    }

    // The folders and the clock offset are set before the store and the data manager are first
    // obtained, so neither can start from other settings.
    auto& files = engine::FileUtils::getInstance();
    files.setResourceRoot(options.content);
    if (options.language == "en") {
        files.setSearchPaths({"res_en", "res"});
    } else {
        files.setSearchPaths({"res"});
    }
    files.setWritablePath(options.dataDirectory.empty() ? defaultDataDirectory() : options.dataDirectory);
    engine::Clock::setOffset(options.clockOffset);

    // The stored step is cleared before the data manager is first obtained and its own step right
    // after, so the two agree. With the step at 0 the save at the end is not held back by the
    // tutorial.
    if (options.finishTutorial) engine::KeyValueStore::getInstance().setIntegerForKey("Tutorial", 0);
    DataManager& data = DataManager::getInstance();
    if (options.finishTutorial) data.setTutorialNum(0);
    // Pretends the app went to the background S seconds ago, then lets the data manager catch up:
    // with the clock at 1000, `--away 600` stores 400. The actions follow a fixed order, whatever
    // their order on the command line, so mood and talk work on the state after the absence.
    if (options.away) {
        engine::KeyValueStore::getInstance().setIntegerForKey("BackgroundTime", engine::Clock::now() - *options.away);
        data.updateAllStatus();
    }
    if (options.mood) data.incrementMood(*options.mood);
    // With no conversation left nothing is spent, yet the request still counts as an action and
    // the state is saved.
    if (options.talk) {
        if (data.getTalkCount() < 1) {
            std::cout << "no conversation left\n";
        } else {
            data.decrementTalkCount();
        }
    }
    // Runs before the taps, so after the last chapter of a lap they go to flow 0 and their
    // experience is not wiped by the reset.
    if (options.chapterEnd) endChapter(data);
    // Called with 0 taps as well, so the message about missing grumbles can appear without
    // `--tap`.
    tap(data, options.taps);

    printSummary(data);
    // A run without actions just prints the summary and skips this save.
    if (options.hasActions()) {
        // The app going to the background saves nothing while the tutorial
        // runs, so a restart begins the tutorial again.
        if (tutorialRuns(data)) {
            std::cout << "not saved: the tutorial is running (the app saves nothing until it is over; "
                         "--finish-tutorial ends it)\n";
        } else {
            saveLikeGoingToBackground(data);
            std::cout << "saved\n";
        }
    }
    // The earlier returns, for `--help` and bad arguments, come before the store is obtained, so
    // they have nothing to close.
    engine::KeyValueStore::getInstance().close();
    return 0;
}
