// Story-format scripts (chapters, special scenes, movie and login day scripts)
// and talk scripts: line ids, jumps, choices, and everything a line names.

#include <algorithm>
#include <functional>
#include <set>

#include "game/state/DataManager.h"
#include "tools/content-check/ContentChecker.h"
#include "tools/content-check/ScriptFields.h"

namespace content_check {

namespace {

using Line = TableFile::Line;

/// The lines of one script (or one talk pattern): id -> line number.
using LineIds = std::map<int, int>;

// The scope is empty or ends with a blank, because it is put straight before the text: "pattern 3
// has no line with id 1".
void checkIds(Report& report, const std::string& file, const LineIds& ids, const std::string& scope) {
    if (!ids.count(1)) report.add(file, 0, "script-ids", scope + "has no line with id 1, where every player starts");
}

void checkJump(Report& report, const std::string& file, int line, int jump, const LineIds& ids,
               const std::string& scope) {
    // A jump of 0 or less counts as no jump. The ids must be complete before this runs, since a
    // line may jump to one further down.
    if (jump > 0 && !ids.count(jump))
        report.add(file, line, "script-jump",
                   "jumps to id " + std::to_string(jump) + ", which no line " + scope + "has");
}

/// "select:n": the line itself is the first choice and the n - 1 lines with the next ids are the others.
void checkChoice(Report& report, const std::string& file, int line, int id, const std::string& name, const LineIds& ids,
                 const std::string& scope) {
    if (name.find("select") == std::string::npos) return;
    const auto pieces = DataManager::splitToString(name, ':');
    // Only exactly two pieces give a count: "select:3" gives 3, while "select" or "select:3:4"
    // gives 0 and is reported below. The piece is wrapped as a line of one field so that the table
    // reader's number parsing applies.
    const int count = pieces.size() == 2 ? TableFile::number({pieces[1]}, 0) : 0;
    if (count < 1) {
        report.add(file, line, "script-choice", "choice line \"" + name + "\" must read select:<number of choices>");
        return;
    }
    // Starts at 1 because the line itself is the first choice. For id 5 with "select:3" the ids 6
    // and 7 must exist, as choices 2 and 3.
    for (int k = 1; k < count; ++k) {
        if (!ids.count(id + k))
            report.add(file, line, "script-choice",
                       "choice of " + std::to_string(count) + " needs a line with id " + std::to_string(id + k) + " " +
                           scope + "for choice " + std::to_string(k + 1));
    }
}

/// The ids a player may move to from one line; none when the line ends the script.
using MovesFrom = std::function<std::vector<int>(int id)>;

/// The choice count of a choice line ("select:n"); 0 for any other line.
int announcedChoices(const std::string& name) {
    if (name.find("select") == std::string::npos) return 0;
    const auto pieces = DataManager::splitToString(name, ':');
    return pieces.size() == 2 ? TableFile::number({pieces[1]}, 0) : 0;
}

/// From line `id` of a story-format script: none when the line ends the script; a choice
/// line offers its lines' jumps. An id without a line ends the script too.
std::vector<int> storyMovesFrom(const std::vector<Line>& lines, const LineIds& ids, int id) {
    namespace c = story_columns;
    const Line& line = lines[ids.at(id) - 1];
    const std::string name = stripCr(TableFile::field(line, c::kName));
    const int jump = TableFile::number(line, c::kJump);
    if (name == "END" || jump < 0) return {};
    if (name.find("select") == std::string::npos) return {jump >= 1 ? jump : id + 1};
    std::vector<int> moves;
    for (int button = id; button < id + announcedChoices(name); ++button)
        if (const auto found = ids.find(button); found != ids.end())
            moves.push_back(TableFile::number(lines[found->second - 1], c::kJump));
    return moves;
}

/// From line `id` of a talk pattern: a conversation ends after a line with jump -1 (its name
/// ends nothing); other lines go to their jump when it is 1 or more, else to the next id; a
/// choice's answer goes to its line's jump, or to the line after it for jump 0.
std::vector<int> talkMovesFrom(const std::vector<Line>& lines, const LineIds& ids, int id) {
    namespace c = talk_columns;
    const Line& line = lines[ids.at(id) - 1];
    const int jump = TableFile::number(line, c::kJump);
    if (jump == -1) return {};
    const int choices = announcedChoices(stripCr(TableFile::field(line, c::kName)));
    if (choices == 0) return {jump >= 1 ? jump : id + 1};
    std::vector<int> moves;
    for (int button = id; button < id + choices; ++button) {
        const auto found = ids.find(button);
        if (found == ids.end()) continue;
        const int answer = TableFile::number(lines[found->second - 1], c::kJump);
        moves.push_back(answer == 0 ? button + 1 : answer);
    }
    return moves;
}

/// Every way a player can take from line 1 through a script (or a talk pattern) must be able to
/// end: a loop with no way out traps the player in the scene for good (a conversation hides its
/// way home during the tutorial).
void checkEnds(Report& report, const std::string& file, const LineIds& ids, const MovesFrom& movesFrom,
               const std::string& scope) {
    std::map<int, std::vector<int>> moves;
    for (std::vector<int> pending{1}; !pending.empty();) {
        const int id = pending.back();
        pending.pop_back();
        if (!ids.count(id) || moves.count(id)) continue;
        moves[id] = movesFrom(id);
        pending.insert(pending.end(), moves[id].begin(), moves[id].end());
    }
    // The lines an end can be reached from, growing backwards from the lines that end.
    const auto ends = [&](int target, const std::set<int>& ending) {
        return !ids.count(target) || ending.count(target);
    };
    std::set<int> ending;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [id, targets] : moves) {
            if (ending.count(id)) continue;
            if (targets.empty() ||
                std::any_of(targets.begin(), targets.end(), [&](int target) { return ends(target, ending); }))
                grew = ending.insert(id).second;
        }
    }
    for (const auto& [id, targets] : moves) {
        if (ending.count(id)) continue;
        report.add(file, ids.at(id), "script-end",
                   scope + "line id " + std::to_string(id) +
                       " is reached from line 1, but no way on from it ends the script: the player is trapped");
        return;
    }
}

} // namespace

// Checks each script once and remembers the result by name. A missing script is remembered too, so
// only the first place naming it gets the issue. The kind matters on the first call only; later
// calls return the stored facts, which checkReachability reads.
const ContentChecker::StoryFacts& ContentChecker::script(const std::string& where, int line, const std::string& name,
                                                         ScriptKind kind) {
    if (const auto known = scripts_.find(name); known != scripts_.end()) return known->second;
    StoryFacts facts;
    if (!tree_.exists(name)) {
        report_.missing(where, line, "script-exists", name, "script");
    } else if (kind == ScriptKind::Story) {
        facts = checkStoryScript(name);
    } else {
        checkTalkScript(name);
        // Only story scripts contribute next flows, so for a talk script the facts just record
        // that it exists.
        facts.exists = true;
    }
    return scripts_.emplace(name, std::move(facts)).first->second;
}

ContentChecker::StoryFacts ContentChecker::checkStoryScript(const std::string& name) {
    namespace c = story_columns;
    const std::string file = tree_.shown(name);
    const auto lines = tree_.table(name);
    LineIds ids;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const int id = TableFile::number(lines[index], c::kId);
        if (id < 1) continue; // a header or a note: players never reach it
        if (const auto earlier = ids.find(id); earlier != ids.end())
            report_.add(file, static_cast<int>(index) + 1, "script-ids",
                        "id " + std::to_string(id) + " again; line " + std::to_string(earlier->second) +
                            " is replaced");
        ids[id] = static_cast<int>(index) + 1;
    }
    checkIds(report_, file, ids, "");
    checkEnds(
        report_, file, ids, [&](int id) { return storyMovesFrom(lines, ids, id); }, "");
    StoryFacts facts;
    facts.exists = true;
    for (const auto& [id, number] : ids) {
        const Line& line = lines[number - 1];
        const auto field = [&](std::size_t column) { return stripCr(TableFile::field(line, column)); };
        checkJump(report_, file, number, TableFile::number(line, c::kJump), ids, "");
        checkChoice(report_, file, number, id, field(c::kName), ids, "");
        if (const int next = TableFile::number(line, c::kNextFlow); next != 0)
            facts.nextFlows.emplace_back(number, next);
        checkCharaField(file, number, field(c::kChara));
        checkBackground(file, number, field(c::kBackground));
        if (const auto bgm = field(c::kBgm); !bgm.empty())
            requireFile(file, number, "file-exists", "sounds/bgm/" + bgm, "music");
        if (const auto se = field(c::kSe); !se.empty())
            requireFile(file, number, "file-exists", "sounds/se/" + se, "sound effect");
        if (const auto still = field(c::kStill); !still.empty())
            requireLayout(file, number, "node/still/" + still + ".csb", kStillContract);
        checkVoice(file, number, field(c::kVoice));
    }
    return facts;
}

void ContentChecker::checkTalkScript(const std::string& name) {
    namespace c = talk_columns;
    const std::string file = tree_.shown(name);
    const auto lines = tree_.table(name);
    std::map<int, LineIds> patterns;
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const Line& line = lines[index];
        if (line.empty() || TableFile::field(line, c::kPattern).empty()) continue; // dropped, or an empty line
        const int pattern = TableFile::number(line, c::kPattern);
        const int id = TableFile::number(line, c::kId);
        LineIds& ids = patterns[pattern];
        if (const auto earlier = ids.find(id); earlier != ids.end())
            report_.add(file, static_cast<int>(index) + 1, "script-ids",
                        "pattern " + std::to_string(pattern) + " has id " + std::to_string(id) + " again; line " +
                            std::to_string(earlier->second) + " is replaced");
        ids[id] = static_cast<int>(index) + 1;
    }
    if (patterns.empty()) report_.add(file, 0, "script-ids", "no talk lines (the first line is the header)");
    for (const auto& [pattern, ids] : patterns) {
        const std::string scope = "in pattern " + std::to_string(pattern) + " ";
        checkIds(report_, file, ids, "pattern " + std::to_string(pattern) + " ");
        checkEnds(
            report_, file, ids, [&](int id) { return talkMovesFrom(lines, ids, id); },
            "pattern " + std::to_string(pattern) + ": ");
        for (const auto& [id, number] : ids) {
            const Line& line = lines[number - 1];
            const auto field = [&](std::size_t column) { return stripCr(TableFile::field(line, column)); };
            checkJump(report_, file, number, TableFile::number(line, c::kJump), ids, scope);
            checkChoice(report_, file, number, id, field(c::kName), ids, scope);
            checkCharaField(file, number, field(c::kChara));
            checkBackground(file, number, field(c::kBackground));
            if (const auto se = field(c::kSe); !se.empty())
                requireFile(file, number, "file-exists", "sounds/se/" + se, "sound effect");
            checkVoice(file, number, field(c::kVoice));
        }
    }
}

void ContentChecker::checkCharaField(const std::string& where, int line, const std::string& chara) {
    const auto pieces = DataManager::splitToString(chara, '@');
    if (pieces.size() < 2) return; // the figure leaves
    requireLayout(where, line, pieces[0], kFigureContract);
    requireFile(where, line, "file-exists", pieces[1], "figure body");
    if (pieces.size() >= 3) requireFile(where, line, "file-exists", pieces[2], "figure head");
}

void ContentChecker::checkBackground(const std::string& where, int line, const std::string& background) {
    // "black" is a value of its own and names no file.
    if (background.empty() || background == "black") return;
    requireFile(where, line, "file-exists", background, "background");
}

void ContentChecker::checkVoice(const std::string& where, int line, const std::string& voice) {
    // The field holds the bare name: "v01" becomes sounds/voice/v01.mp3. Music and sound effect
    // fields, in contrast, carry their own extension.
    if (!voice.empty()) requireFile(where, line, "file-exists", "sounds/voice/" + voice + ".mp3", "voice");
}

} // namespace content_check
