// The master tables: flows, item groups, album characters, chapters and login days.

#include <deque>
#include <set>

#include "game/state/DataManager.h"
#include "tools/content-check/ContentChecker.h"
#include "tools/content-check/ScriptFields.h"

namespace content_check {

namespace {

using Line = TableFile::Line;

// A minimum: checkLoginDays accepts more days than this.
constexpr int kLoginDays = 40;

// An empty line in a file with CR LF endings may arrive as one field holding just the carriage
// return, and that counts as blank. A row of several empty fields does not.
bool blank(const Line& line) { return line.empty() || (line.size() == 1 && stripCr(line[0]).empty()); }

} // namespace

// The order decides where a shared script is reported: one missing from both the flow and the
// chapter table shows up at its flow, because script reports a name only the first time.
void ContentChecker::checkTables() {
    checkFlows();
    checkCharacters();
    checkChapters();
    checkLoginDays();
    // The talk scene plays this one by name during the tutorial.
    script("(code)", 0, "data/talk/tuto.csv", ScriptKind::Talk);
}

// Checks every row's own files first and gathers the flow ids and item groups on the way. The
// checks across tables follow once all rows are read.
void ContentChecker::checkFlows() {
    const std::string file = tree_.shown("data/flow.csv");
    const auto lines = tree_.table("data/flow.csv");
    if (lines.empty()) {
        report_.missing(file, 0, "tables", "data/flow.csv", "the flow table");
        return;
    }
    // Gathered before the flows are read, so that each row can look up its character; the loop
    // starts at 1 to pass the header.
    std::set<int> characterIds;
    const auto characters = tree_.table("data/characters.csv");
    for (std::size_t index = 1; index < characters.size(); ++index)
        if (!blank(characters[index])) characterIds.insert(TableFile::number(characters[index], 0));
    std::map<int, int> flowLines;   // id -> line
    std::map<int, int> groupsNamed; // item group -> first line naming it
    // Starts at 0: every row of this table that is not blank is read as a flow, with no header
    // skipped.
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const Line& line = lines[index];
        const int number = static_cast<int>(index) + 1;
        if (blank(line)) continue;
        const int id = TableFile::number(line, flow_columns::kId);
        if (flowLines.count(id))
            report_.add(file, number, "flows",
                        "flow " + std::to_string(id) + " is defined again (line " + std::to_string(flowLines[id]) +
                            " is replaced)");
        // The later row wins, as the message says. The files a replaced row names are still
        // checked, but checkReachability follows only the chapter of the row kept here.
        flowLines[id] = number;
        // emplace keeps the first line naming a group, so a group shared by many flows is reported
        // once.
        groupsNamed.emplace(TableFile::number(line, flow_columns::kBoyaki), number);

        const auto field = [&](std::size_t column) { return stripCr(TableFile::field(line, column)); };
        // Reports an empty field and returns its value, so the caller can skip the file check.
        // Without that skip an empty room background would also be reported as the missing file
        // "images/bg/room/".
        const auto required = [&](std::size_t column, const char* what) {
            const std::string value = field(column);
            if (value.empty()) report_.add(file, number, "flows", "flow " + std::to_string(id) + " has no " + what);
            return value;
        };
        // Besides checking the chapter, this stores its next flows under the same "data/story/"
        // name that checkReachability builds later.
        if (const auto story = required(flow_columns::kStory, "story chapter"); !story.empty())
            script(file, number, "data/story/" + story, ScriptKind::Story);
        if (const auto talk = required(flow_columns::kTalk, "talk script"); !talk.empty())
            script(file, number, "data/talk/" + talk, ScriptKind::Talk);
        if (const auto movie = required(flow_columns::kMoviePath, "movie script"); !movie.empty())
            script(file, number, "data/movie/" + movie, ScriptKind::Story);
        if (const auto sd = required(flow_columns::kSd, "small figure"); !sd.empty())
            requireLayout(file, number, "node/sd/" + sd, kSmallFigureContract);
        if (const auto room = required(flow_columns::kRoomBg, "room background"); !room.empty())
            requireFile(file, number, "file-exists", "images/bg/room/" + room, "room background");
        if (const auto voice = required(flow_columns::kFeverVoice, "fever voice"); !voice.empty())
            requireFile(file, number, "file-exists", "sounds/voice/" + voice + ".mp3", "fever voice");
        // One name stands for three pictures: "hero" needs hero_h.png, hero_m.png and hero_l.png.
        if (const auto icon = required(flow_columns::kIconName, "icon name"); !icon.empty()) {
            for (const char* mood : {"_h", "_m", "_l"})
                requireFile(file, number, "file-exists", "images/character/header_icon/" + icon + mood + ".png",
                            "header icon");
        }
        // Only has to be filled in; it names no file, so the returned value is not used.
        required(flow_columns::kCharaName, "name");
        if (const int character = TableFile::number(line, flow_columns::kCharaId); !characterIds.count(character))
            report_.add(file, number, "flows",
                        "flow " + std::to_string(id) + " belongs to character " + std::to_string(character) +
                            ", which " + tree_.shown("data/characters.csv") + " lacks");
    }
    checkItems(groupsNamed);
    // Must come after the loop, because it relies on the scripts checked there.
    checkReachability(flowLines);
}

// Takes each item group with the flow line that first names it, and requires the group to be in
// the item table with at least one text. Groups that no flow names are not reported.
void ContentChecker::checkItems(const std::map<int, int>& groupsNamed) {
    const std::string flowFile = tree_.shown("data/flow.csv");
    const std::string file = tree_.shown("data/items.csv");
    const auto lines = tree_.table("data/items.csv");
    std::map<int, bool> groups; // key -> holds at least one text
    // The first two rows are not read as groups.
    for (std::size_t index = 2; index < lines.size(); ++index) {
        const Line& line = lines[index];
        // Unlike in the other tables, a blank row here is an issue and not just skipped.
        if (blank(line)) {
            report_.add(file, static_cast<int>(index) + 1, "flow-items", "an empty line among the item groups");
            continue;
        }
        // The group holds a text as soon as one column after the key is filled; a row with a key
        // and only empty columns gives false. If a key appears twice, the later row decides.
        bool texts = false;
        for (std::size_t column = 1; column < line.size(); ++column)
            texts = texts || !stripCr(line[column]).empty();
        groups[TableFile::number(line, 0)] = texts;
    }
    for (const auto& [group, line] : groupsNamed) {
        const auto found = groups.find(group);
        if (found == groups.end())
            report_.add(flowFile, line, "flow-items", "item group " + std::to_string(group) + " is not in " + file);
        else if (!found->second)
            report_.add(flowFile, line, "flow-items",
                        "item group " + std::to_string(group) + " in " + file + " is empty");
    }
}

// Walks breadth first from flow 0 along the next flows stored for each chapter, then reports the
// flows the walk did not meet. It reads no scripts itself, so checkFlows must have put every
// chapter through script before.
void ContentChecker::checkReachability(const std::map<int, int>& flowLines) {
    const std::string file = tree_.shown("data/flow.csv");
    const auto lines = tree_.table("data/flow.csv");
    // at() throws for an id without a row, so the id must be known to be in flowLines before this
    // is called.
    const auto storyOf = [&](int id) {
        return "data/story/" + stripCr(TableFile::field(lines[flowLines.at(id) - 1], flow_columns::kStory));
    };
    // Flow 0 counts as reached from the start. An id enters the queue only when it is new to this
    // set, so a loop such as 0 to 1 to 0 ends.
    std::set<int> reached{0};
    std::deque<int> queue{0};
    bool decided = true;
    if (!flowLines.count(0)) report_.add(file, 0, "flow-reachable", "flow 0, where every game starts, is missing");
    while (!queue.empty()) {
        const int id = queue.front();
        queue.pop_front();
        // Such an id was already reported, either as the missing flow 0 or at the chapter line
        // that names it.
        if (!flowLines.count(id)) continue;
        const std::string story = storyOf(id);
        const auto known = scripts_.find(story);
        // Where this chapter leads is unknown, so flows behind it could wrongly look unreachable.
        // The walk goes on to find unknown next flows elsewhere, but the final verdict is dropped.
        // A flow with an empty chapter field ends up here as well, since no script was stored for
        // it.
        if (known == scripts_.end() || !known->second.exists) {
            decided = false; // the missing chapter is reported where it is named
            continue;
        }
        for (const auto& [line, next] : known->second.nextFlows) {
            // Reported for every chapter line that names the unknown flow, not just for the first.
            if (!flowLines.count(next))
                report_.add(tree_.shown(story), line, "flow-reachable",
                            "next flow " + std::to_string(next) + " is not in " + file);
            if (reached.insert(next).second) queue.push_back(next);
        }
    }
    if (!decided) return;
    for (const auto& [id, line] : flowLines) {
        if (!reached.count(id))
            report_.add(file, line, "flow-reachable",
                        "flow " + std::to_string(id) +
                            " is never reached from flow 0 through the chapters' next flows");
    }
}

// Each field here is optional: an empty one is skipped without an issue, unlike the required
// fields of a flow.
void ContentChecker::checkCharacters() {
    const std::string file = tree_.shown("data/characters.csv");
    const auto lines = tree_.table("data/characters.csv");
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const Line& line = lines[index];
        const int number = static_cast<int>(index) + 1;
        if (blank(line)) continue;
        const auto field = [&](std::size_t column) { return stripCr(TableFile::field(line, column)); };
        if (const auto figure = field(character_columns::kCharaName); !figure.empty())
            requireLayout(file, number, "node/character/" + figure + ".csb", kAlbumFigureContract);
        if (const auto thumbnail = field(character_columns::kThumbnail); !thumbnail.empty())
            requireFile(file, number, "file-exists", "images/album/chara_thm/" + thumbnail, "album thumbnail");
        if (const auto voice = field(character_columns::kSpecialVoice); !voice.empty()) checkVoice(file, number, voice);
        // Holds several voices separated by "@": "v01@v02" checks both v01.mp3 and v02.mp3.
        for (const auto& voice : DataManager::splitToString(field(character_columns::kNormalVoice), '@'))
            checkVoice(file, number, voice);
        if (const auto scene = field(character_columns::kSpecialScene); !scene.empty())
            script(file, number, "data/special/" + scene, ScriptKind::Story);
        // One name needs two files: "s1" requires the layout node/still/s1.csb and the picture
        // images/still/s1.png.
        if (const auto still = field(character_columns::kStill); !still.empty()) {
            requireLayout(file, number, "node/still/" + still + ".csb", kStillContract);
            requireFile(file, number, "file-exists", "images/still/" + still + ".png",
                        "still picture (saved from the album)");
        }
    }
}

void ContentChecker::checkChapters() {
    const std::string file = tree_.shown("data/stories.csv");
    const auto lines = tree_.table("data/stories.csv");
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const Line& line = lines[index];
        if (blank(line)) continue;
        // Holds the full content name, so no folder is put in front as for a flow's chapter. If
        // both give the same name, script checks it only once.
        const std::string chapter = stripCr(TableFile::field(line, 3));
        if (chapter.empty())
            report_.add(file, static_cast<int>(index) + 1, "script-exists", "the chapter names no script");
        else
            script(file, static_cast<int>(index) + 1, chapter, ScriptKind::Story);
    }
}

void ContentChecker::checkLoginDays() {
    const std::string file = tree_.shown("data/loginbonus.csv");
    const auto lines = tree_.table("data/loginbonus.csv");
    int days = 0;
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const Line& line = lines[index];
        const int number = static_cast<int>(index) + 1;
        if (blank(line)) continue;
        // Counts every row that is not blank, even one with issues, so a faulty day is not also
        // reported as a day too few.
        ++days;
        const std::string kind = stripCr(TableFile::field(line, 1));
        const std::string picture = stripCr(TableFile::field(line, 3));
        const std::string scene = stripCr(TableFile::field(line, 4));
        if (kind != "voice" && kind != "fever")
            report_.add(file, number, "login-days", "ItemName is \"" + kind + "\", not \"voice\" or \"fever\"");
        // Only a voice day must name a script; a fever day may leave it empty, but one it does
        // name is checked all the same.
        if (kind == "voice" && scene.empty()) report_.add(file, number, "login-days", "a voice day names no script");
        if (!scene.empty()) script(file, number, scene, ScriptKind::Story);
        if (picture.empty())
            report_.add(file, number, "login-days", "the day names no picture");
        else
            requireFile(file, number, "file-exists", "images/loginbonus/" + picture, "login day picture");
    }
    if (days < kLoginDays)
        report_.add(file, 0, "login-days",
                    std::to_string(days) + " days; the login bonus reads " + std::to_string(kLoginDays));
}

} // namespace content_check
