// The content checker on a small complete game (no issues), then on copies of
// it broken one way each: every rule must fire and name the file, line and rule.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/TestSupport.h"
#include "tools/content-check/ContentChecker.h"
#include "tools/content-check/KnownMissing.h"
#include "tools/content-check/PackageCheck.h"

namespace {

using content_check::Report;

std::string loginDays(int count) {
    std::string table = "Day\tItemName\tDescription\tImgName\tFileName\n";
    for (int day = 1; day <= count; ++day) {
        table += day % 3 == 0 ? std::to_string(day) + "\tfever\tFever!\tfever.png\t\n"
                              : std::to_string(day) + "\tvoice\tA voice\tvoice.png\tdata/special/login.csv\n";
    }
    return table;
}

// A figure with both nodes and all seven animations the checker asks for. Cases break it by
// replacing a quoted name in a copy, so each name they search for must first occur where it is
// meant to be changed.
const char* kFigure = R"({ "root": { "name": "Figure", "children": [ { "type": "Sprite", "name": "body" },
  { "type": "Sprite", "name": "head" } ] },
  "animations": [ { "name": "anger", "start": 0, "end": 1 }, { "name": "normal", "start": 0, "end": 1 },
    { "name": "surprise", "start": 0, "end": 1 }, { "name": "question", "start": 0, "end": 1 },
    { "name": "shy", "start": 0, "end": 1 }, { "name": "sad", "start": 0, "end": 1 },
    { "name": "stay", "start": 0, "end": 1 } ] })";

// The texture stands on the second line of this text, and the missing picture case expects that
// line number.
const char* kSmallFigure = R"({ "root": { "name": "Sd", "children": [
    { "type": "Sprite", "name": "Body", "texture": "images/character/sd/sd.png" } ] },
  "animations": [ { "name": "stay", "start": 0, "end": 1 }, { "name": "happy", "start": 0, "end": 1 },
    { "name": "boost", "start": 0, "end": 1 } ] })";

const std::string kFlows =
    "0\tstory_00.csv\ttalk_00.csv\tmovie_00.csv\tSdChara00.csb\t0\t300\t0\troom_00.png\tHaru\t1\tfever_00\t0\tchara00\n"
    "1\tstory_01.csv\ttalk_00.csv\tmovie_00.csv\tSdChara00.csb\t1\t900\t0\troom_00.png\tHaru\t1\tfever_"
    "00\t1\tchara00\n";

/// A whole game of two flows in a temporary folder, complete by every rule.
class SmallGame {
public:
    // Writes files that refer to one another: tables name scripts, scripts name figures, pictures
    // and sounds, and layouts name particles. Adding a reference here means adding its target too,
    // or the complete game stops being free of issues and every case starts from a broken base.
    SmallGame() {
        res("data/flow.csv", kFlows);
        // The flows draw on groups 0 and 1, so both need at least one item. Group 1 has one item
        // and an empty cell, which is enough.
        res("data/items.csv", "Group\tItem1\tItem2\nExp\t1\t2\n0\tmumble\tgrumble\n1\tsigh\t\n");
        res("data/characters.csv",
            "Id\tName\tSdName\tCharaName\tThumbnail\tText1\tText2\tText3\tSpecialVoice\tSpecialScene\tNormalVoice\tStil"
            "l\tIconName\n"
            "1\tHaru\tsd_chara01\tchara00\tthm.png\tt1\tt2\tt3\tsp_voice\tevent.csv\tv_a@v_b\t1\tchara00\n");
        // Lists the first chapter alone; story_01.csv is reached through the flow table instead.
        res("data/stories.csv", "Id\tNo\tTitle\tFileName\n1\t1\tOne\tdata/story/story_00.csv\n");
        // Forty days is the number the login bonus reads; 39 is reported.
        res("data/loginbonus.csv", loginDays(40));
        // Line id 1 has jump 0 and goes on to id 2. There select:2 offers ids 2 and 3, both
        // jumping to 4, whose END names next flow 1 and so makes that flow reachable. Its
        // background "black" has no file in this game and must pass without one.
        res("data/story/story_00.csv", "Id\tName\tDescription\tJump\t\tChara\tBackground\tNextFlow\n"
                                       "1\t\tHello\t0\t\tnode/chara/c.csb@images/c/body.png@images/c/"
                                       "head_normal.png\timages/bg/a.png\t0\t\tmain.mp3\t\t1\tv_a\n"
                                       "2\tselect:2\tYes\t4\n"
                                       "3\t\tNo\t4\n"
                                       "4\tEND\t\t0\t\t\tblack\t1\n");
        // No header and a Windows line ending: a script must pass in this form too. Its END names
        // no next flow, which is allowed for the last chapter.
        res("data/story/story_01.csv", "1\tEND\r\n");
        res("data/movie/movie_00.csv", "1\tEND\n");
        // The special scene named by the characters table.
        res("data/special/event.csv", "1\tEND\n");
        // The single line has jump 0 and no END. Running out of lines counts as an end, so this
        // passes the end rule.
        res("data/special/login.csv", "1\t\tHi\t0\t\t\t\t\t\t\t\t\tv_b\n");
        res("data/talk/talk_00.csv", "Pattern\tId\tName\tDescription\tJump\tLove\tChara\tBackground\tBgm\tSe\tVoice\n"
                                     "1\t1\t\tHi\t0\t0\tnode/chara/c.csb@images/c/body.png\t\t\t\tv_a\n"
                                     "1\t2\tselect:2\tA\t4\t10\n"
                                     "1\t3\t\tB\t4\t-5\n"
                                     "1\t4\t\tBye\t-1\t0\t\t\t\tpop.mp3\n"
                                     "\tnote\tlines that start with a tab are dropped\n"
                                     "2\t1\t\tAgain\t-1\n");
        // No table names this script; the checker asks for it because the game's code does.
        res("data/talk/tuto.csv", "Pattern\tId\tName\tDescription\tJump\n1\t1\t\tWelcome\t-1\n");
        // Pictures and sounds are empty files, because the checks made here ask whether they exist
        // and not what they hold.
        for (const char* file :
             {"images/bg/room/room_00.png", "sounds/voice/fever_00.mp3", "images/character/header_icon/chara00_h.png",
              "images/character/header_icon/chara00_m.png", "images/character/header_icon/chara00_l.png",
              "images/album/chara_thm/thm.png", "sounds/voice/sp_voice.mp3", "sounds/voice/v_a.mp3",
              "sounds/voice/v_b.mp3", "images/still/1.png", "images/loginbonus/voice.png",
              "images/loginbonus/fever.png", "images/c/body.png", "images/c/head_normal.png", "images/bg/a.png",
              "sounds/bgm/main.mp3", "sounds/se/pop.mp3", "images/character/sd/sd.png", "images/particle/dot.png"})
            res(file, "");
        // Scripts name this layout as c.csb while the file is c.json: the checker must look for
        // the JSON form of a layout name.
        res("node/chara/c.json", kFigure);
        res("node/sd/SdChara00.json", kSmallFigure);
        // The still's number, 1, comes from the characters table and picks both this layout and
        // the picture images/still/1.png.
        res("node/still/1.json", R"({ "root": { "name": "Still" } })");
        // Takes its nodes from the included figure but needs a "stay" animation of its own.
        res("node/character/chara00.json",
            R"({ "root": { "type": "Include", "file": "node/chara/c.csb" }, "animations": [ { "name": "stay", "start": 0, "end": 1 } ] })");
        // The screen layout names this file with the ending .plist, and it too must be found in
        // its JSON form.
        res("images/particle/par_smoke.json", R"({ "texture": "images/particle/dot.png", "maxParticles": 10 })");
        // The particle system is on the third line, where the case of the missing particle file
        // expects its issue.
        res("scene/Main.json", R"({ "root": { "name": "Main", "children": [
            { "name": "Header", "children": [ { "type": "Text", "name": "Name", "text": "Haru" } ] },
            { "type": "ParticleSystem", "name": "Smoke", "file": "images/particle/par_smoke.plist" } ] },
          "animations": [ { "name": "In", "start": 0, "end": 10 } ] })");
        // Both languages must hold the same keys. Here they share one line; in the English file
        // "text1" is on the second.
        res("ja.json", R"({ "hello": "こんにちは", "text1": "ようこそ" })");
        res("en.json", "{ \"hello\": \"Hello\",\n  \"text1\": \"Welcome\" }");
        // States what the code expects of the screen: the node path from the root's children down,
        // and the animation it plays.
        source("game/room/layout_contracts.json",
               R"([ { "layout": "scene/Main.csb", "nodes": ["Header/Name"], "animations": ["In"] } ])");
        // The key "hello" is found by reading this call, whereas "text1" appears in no source and
        // has to be given to the checker as a run time key.
        source("game/room/Main.cpp", "auto title = LanguageManager::getString(\"hello\");\n");
    }

    // Writes below content/res. The cases count on a second write to the same name replacing the
    // file. It can be const because it changes the disk and not the object.
    void res(const std::string& name, const std::string& text) const { folder_.write("content/res/" + name, text); }
    // Writes relative to the temporary root, so it serves the code, the tools folder and the
    // English content alike.
    void source(const std::string& name, const std::string& text) const { folder_.write(name, text); }
    // Removing a file that is not there is no error, so a misspelt name leaves the game whole and
    // shows up as an expected issue that never came.
    void remove(const std::string& name) const { std::filesystem::remove(root() / "content/res" / name); }
    std::filesystem::path root() const { return folder_.path(); }

    /// A file of a downloaded version laid over the content.
    void package(const std::string& name, const std::string& text) const { folder_.write("package/" + name, text); }

    // Reads the folder afresh at each call, so every change has to be made before it.
    Report check() const {
        content_check::CheckOptions options;
        options.content = root() / "content";
        // The folder appears with the first call of package(); without one the content is checked
        // by itself.
        if (std::filesystem::exists(root() / "package")) options.package = root() / "package";
        // Searched for on disk, so a contract file that a case adds under another game folder is
        // found with the first.
        options.contractFiles = content_check::findContractFiles(root());
        options.codeFolders = {root() / "game"};
        options.runtimeKeys = {"text1"};
        // Just the name to show in issues: the list is handed over in memory with its line
        // numbers, and no such file is written. A missing pop.mp3 is thus reported at
        // tools/code_files.txt:2.
        options.codeFilesShown = "tools/code_files.txt";
        options.codeFiles = {{"sounds/bgm/main.mp3", 1}, {"sounds/se/pop.mp3", 2}};
        return content_check::checkContent(options);
    }

private:
    // Owns the files on disk. Each test makes its own SmallGame, so what one case breaks cannot
    // reach another.
    testing_support::TemporaryFolder folder_;
};

// Joins all issues into one text for failure messages, so that a failed case shows what was
// reported instead.
std::string listing(const Report& report) {
    std::string text;
    for (const auto& issue : report.issues())
        text += "\n  " + content_check::format(issue);
    return text.empty() ? " (none)" : text;
}

// The ground the broken cases stand on: if this fails, an issue they find may come from the base
// game and not from their change. Fix this one first.
TEST(ContentCheck, ASmallCompleteGameHasNoIssues) {
    SmallGame game;
    const Report report = game.check();
    EXPECT_TRUE(report.issues().empty()) << listing(report);
}

// One way to break the game and a piece of the issue it must raise.
struct BrokenCase {
    const char* what;
    // Runs after the constructor has written the complete game, so it needs to write or remove
    // only what differs.
    std::function<void(const SmallGame&)> breakIt;
    // Matched as a substring, so it may stop before a part that does not matter. Give the line
    // number where there is one, since it is what leads an author to the mistake.
    const char* expected; // a fragment of "file:line: rule: message"
};

// The suite has no name generator, so its tests are numbered by position; this text tells which
// case a number stands for.
void PrintTo(const BrokenCase& broken, std::ostream* out) { *out << broken.what; }

class BrokenContent : public testing::TestWithParam<BrokenCase> {};

// Passes if at least one issue contains the fragment. Others may come with it: one missing voice,
// for example, can be named by a table and by several scripts.
TEST_P(BrokenContent, NamesTheFileLineAndRule) {
    SmallGame game;
    GetParam().breakIt(game);
    const Report report = game.check();
    bool found = false;
    for (const auto& issue : report.issues())
        found = found || content_check::format(issue).find(GetParam().expected) != std::string::npos;
    EXPECT_TRUE(found) << "expected an issue containing: " << GetParam().expected << "\ngot:" << listing(report);
}

// A complete row for a third flow, whose only trouble is that no chapter's END names flow 2.
const std::string kFlowLine2 = "2\tstory_01.csv\ttalk_00.csv\tmovie_00.csv\tSdChara00.csb\t1\t2000\t1\troom_00."
                               "png\tHaru\t1\tfever_00\t1\tchara00\n";

INSTANTIATE_TEST_SUITE_P(
    Rules, BrokenContent,
    testing::Values(
        BrokenCase{"a flow no chapter leads to",
                   [](const SmallGame& g) { g.res("data/flow.csv", kFlows + kFlowLine2); },
                   "content/res/data/flow.csv:3: flow-reachable: flow 2 is never reached from flow 0"},
        BrokenCase{
            "a chapter leading to a flow that does not exist",
            [](const SmallGame& g) { g.res("data/story/story_01.csv", "1\tEND\t\t0\t\t\t\t5\n"); },
            "content/res/data/story/story_01.csv:1: flow-reachable: next flow 5 is not in content/res/data/flow.csv"},
        BrokenCase{"a flow of a character the album does not have",
                   [](const SmallGame& g) {
                       // Character 7 is the point here. No chapter leads to this flow either, so
                       // it also raises flow-reachable, which the match ignores.
                       g.res("data/flow.csv", kFlows +
                                                  "2\tstory_01.csv\ttalk_00.csv\tmovie_00.csv\tSdChara00.csb\t1\t2000"
                                                  "\t1\troom_00.png\tHaru\t7\tfever_00\t1\tchara00\n");
                   },
                   "content/res/data/flow.csv:3: flows: flow 2 belongs to character 7, which "
                   "content/res/data/characters.csv lacks"},
        BrokenCase{"a flow whose item group is missing",
                   [](const SmallGame& g) { g.res("data/items.csv", "Group\tItem1\nExp\t1\n0\tmumble\n"); },
                   "content/res/data/flow.csv:2: flow-items: item group 1 is not in"},
        BrokenCase{"a flow whose item group is empty",
                   [](const SmallGame& g) { g.res("data/items.csv", "Group\tItem1\nExp\t1\n0\tmumble\n1\t\t\n"); },
                   "content/res/data/flow.csv:2: flow-items: item group 1 in content/res/data/items.csv is empty"},
        BrokenCase{"a flow's talk script is missing", [](const SmallGame& g) { g.remove("data/talk/talk_00.csv"); },
                   "content/res/data/flow.csv:1: script-exists: script \"data/talk/talk_00.csv\" does not exist"},
        BrokenCase{
            "a character's special scene is missing", [](const SmallGame& g) { g.remove("data/special/event.csv"); },
            "content/res/data/characters.csv:2: script-exists: script \"data/special/event.csv\" does not exist"},
        BrokenCase{"the tutorial conversation is missing", [](const SmallGame& g) { g.remove("data/talk/tuto.csv"); },
                   "script-exists: script \"data/talk/tuto.csv\" does not exist"},
        BrokenCase{"a chapter in the list is missing",
                   [](const SmallGame& g) {
                       g.res("data/stories.csv", "Id\tNo\tTitle\tFileName\n1\t1\tOne\tdata/story/story_00.csv\n"
                                                 "2\t2\tTwo\tdata/story/story_09.csv\n");
                   },
                   "content/res/data/stories.csv:3: script-exists: script \"data/story/story_09.csv\" does not exist"},
        BrokenCase{"a story script that does not start at id 1",
                   [](const SmallGame& g) { g.res("data/story/story_01.csv", "2\tEND\n"); },
                   "content/res/data/story/story_01.csv: script-ids: has no line with id 1"},
        BrokenCase{"a talk pattern that does not start at id 1",
                   [](const SmallGame& g) {
                       // Pattern 1 is sound and pattern 3 holds id 2 alone, so the rule has to be
                       // applied to each pattern and not to the file as a whole.
                       g.res("data/talk/tuto.csv",
                             "Pattern\tId\tName\tDescription\tJump\n1\t1\t\tHi\t-1\n3\t2\t\tHo\t-1\n");
                   },
                   "content/res/data/talk/tuto.csv: script-ids: pattern 3 has no line with id 1"},
        BrokenCase{"a story line id used twice",
                   [](const SmallGame& g) { g.res("data/story/story_01.csv", "1\t\tA\n1\tEND\n"); },
                   "content/res/data/story/story_01.csv:2: script-ids: id 1 again; line 1 is replaced"},
        BrokenCase{"a story jump to no line",
                   [](const SmallGame& g) { g.res("data/story/story_01.csv", "1\t\tA\t9\n2\tEND\n"); },
                   "content/res/data/story/story_01.csv:1: script-jump: jumps to id 9, which no line has"},
        BrokenCase{"a talk jump to a line of another pattern",
                   [](const SmallGame& g) {
                       // Id 3 does exist, but in pattern 2. A jump is resolved within its own
                       // pattern, so the one from pattern 1 finds nothing.
                       g.res("data/talk/tuto.csv",
                             "P\tId\tName\tText\tJump\n1\t1\t\tHi\t3\n2\t1\t\tA\t-1\n2\t3\t\tB\t-1\n");
                   },
                   "content/res/data/talk/tuto.csv:2: script-jump: jumps to id 3, which no line in pattern 1 has"},
        BrokenCase{"a chapter whose lines jump back without an end",
                   [](const SmallGame& g) { g.res("data/story/story_01.csv", "1\t\tA\t0\n2\t\tB\t1\n3\tEND\n"); },
                   "content/res/data/story/story_01.csv:1: script-end: line id 1 is reached from line 1, but no way "
                   "on from it ends"},
        BrokenCase{"a choice whose every answer leads back",
                   [](const SmallGame& g) {
                       // Id 1 goes on to the choice of ids 2 and 3, which jump to 1 and 2. The END
                       // at id 4 is never reached, so its mere presence must not satisfy the rule.
                       g.res("data/story/story_01.csv",
                             "1\t\tA\t0\n2\tselect:2\tAgain\t1\n3\tselect:2\tOnce more\t2\n4\tEND\n");
                   },
                   "content/res/data/story/story_01.csv:1: script-end:"},
        BrokenCase{"a conversation whose lines jump back without an end",
                   [](const SmallGame& g) {
                       g.res("data/talk/tuto.csv", "P\tId\tName\tText\tJump\n1\t1\t\tHi\t0\n1\t2\t\tHo\t1\n");
                   },
                   "content/res/data/talk/tuto.csv:2: script-end: pattern 1: line id 1 is reached from line 1, but no "
                   "way on from it ends"},
        BrokenCase{"a conversation ended only by a name, which ends nothing in a talk",
                   [](const SmallGame& g) {
                       // In a story the name END would finish the script. In a talk the jump
                       // decides, so id 2 goes back to 1 and pattern 1 loops, while pattern 2 ends
                       // properly with -1.
                       g.res("data/talk/tuto.csv",
                             "P\tId\tName\tText\tJump\n1\t1\t\tHi\t0\n1\t2\tEND\tHo\t1\n2\t1\t\tOk\t-1\n");
                   },
                   "content/res/data/talk/tuto.csv:2: script-end: pattern 1:"},
        BrokenCase{"a conversation whose only way out is a jump other than -1, which goes on in a talk",
                   [](const SmallGame& g) {
                       // With -2 the talk goes on to id 2, which jumps back to 1. If every
                       // negative jump were taken as an end, this loop would go unnoticed.
                       g.res("data/talk/tuto.csv", "P\tId\tName\tText\tJump\n1\t1\t\tHi\t-2\n1\t2\t\tHo\t1\n");
                   },
                   "content/res/data/talk/tuto.csv:2: script-end: pattern 1:"},
        BrokenCase{"a talk choice whose every answer leads back",
                   [](const SmallGame& g) {
                       // Both answers, ids 2 and 3, jump to 1, and the line with -1 after them
                       // cannot be reached.
                       g.res("data/talk/tuto.csv", "P\tId\tName\tText\tJump\n1\t1\t\tHi\t0\n1\t2\tselect:2\tAgain\t1\n"
                                                   "1\t3\tselect:2\tMore\t1\n1\t4\t\tOut\t-1\n");
                   },
                   "content/res/data/talk/tuto.csv:2: script-end: pattern 1:"},
        BrokenCase{"a choice of three with two lines",
                   [](const SmallGame& g) { g.res("data/story/story_01.csv", "1\tselect:3\tA\t0\n2\t\tB\t0\n"); },
                   "content/res/data/story/story_01.csv:1: script-choice: choice of 3 needs a line with id 3"},
        BrokenCase{"a choice without its count",
                   [](const SmallGame& g) { g.res("data/story/story_01.csv", "1\tselect\tA\t0\n"); },
                   "content/res/data/story/story_01.csv:1: script-choice: choice line \"select\" must read"},
        BrokenCase{
            "a login day that is neither voice nor fever",
            [](const SmallGame& g) { g.res("data/loginbonus.csv", loginDays(40) + "41\tcoin\tCoins\tvoice.png\t\n"); },
            "content/res/data/loginbonus.csv:42: login-days: ItemName is \"coin\""},
        BrokenCase{"a login table of 39 days", [](const SmallGame& g) { g.res("data/loginbonus.csv", loginDays(39)); },
                   "content/res/data/loginbonus.csv: login-days: 39 days; the login bonus reads 40"},
        BrokenCase{"a voice day without a script",
                   [](const SmallGame& g) {
                       g.res("data/loginbonus.csv", loginDays(40) + "41\tvoice\tA voice\tvoice.png\t\n");
                   },
                   "content/res/data/loginbonus.csv:42: login-days: a voice day names no script"},
        BrokenCase{
            "a login day's script is missing", [](const SmallGame& g) { g.remove("data/special/login.csv"); },
            "content/res/data/loginbonus.csv:2: script-exists: script \"data/special/login.csv\" does not exist"},
        BrokenCase{"a key only the Japanese file has",
                   [](const SmallGame& g) { g.res("ja.json", R"({ "hello": "a", "text1": "b", "bye": "c" })"); },
                   "content/res/en.json: language-keys: lacks \"bye\" (content/res/ja.json:1 has it)"},
        BrokenCase{"a key the code looks up that neither file has",
                   [](const SmallGame& g) {
                       // The expected fragment ends before the place of the call, so this case
                       // checks the key and not where it was found.
                       g.source("game/room/Other.cpp", "\n\nx = LanguageManager::getString(\"gone\");\n");
                   },
                   "language-keys: lacks \"gone\", which "},
        BrokenCase{"a key the code builds at run time",
                   [](const SmallGame& g) { g.res("en.json", R"({ "hello": "Hello" })"); },
                   "content/res/en.json: language-keys: lacks \"text1\""},
        BrokenCase{"a voice a chapter names is missing", [](const SmallGame& g) { g.remove("sounds/voice/v_a.mp3"); },
                   "content/res/data/story/story_00.csv:2: file-exists: voice \"sounds/voice/v_a.mp3\" does not exist"},
        BrokenCase{"music a chapter names is missing", [](const SmallGame& g) { g.remove("sounds/bgm/main.mp3"); },
                   "content/res/data/story/story_00.csv:2: file-exists: music \"sounds/bgm/main.mp3\""},
        BrokenCase{"a background a chapter names is missing", [](const SmallGame& g) { g.remove("images/bg/a.png"); },
                   "content/res/data/story/story_00.csv:2: file-exists: background \"images/bg/a.png\""},
        BrokenCase{"a figure head is missing", [](const SmallGame& g) { g.remove("images/c/head_normal.png"); },
                   "content/res/data/story/story_00.csv:2: file-exists: figure head \"images/c/head_normal.png\""},
        BrokenCase{"a still layout is missing", [](const SmallGame& g) { g.remove("node/still/1.json"); },
                   "file-exists: layout \"node/still/1.csb\" does not exist"},
        BrokenCase{"a sound effect a talk line names is missing",
                   [](const SmallGame& g) { g.remove("sounds/se/pop.mp3"); },
                   "content/res/data/talk/talk_00.csv:5: file-exists: sound effect \"sounds/se/pop.mp3\""},
        BrokenCase{
            "a header icon is missing",
            [](const SmallGame& g) { g.remove("images/character/header_icon/chara00_l.png"); },
            "content/res/data/flow.csv:1: file-exists: header icon \"images/character/header_icon/chara00_l.png\""},
        BrokenCase{"a fever voice is missing", [](const SmallGame& g) { g.remove("sounds/voice/fever_00.mp3"); },
                   "content/res/data/flow.csv:1: file-exists: fever voice \"sounds/voice/fever_00.mp3\""},
        BrokenCase{"an English table names a missing room",
                   [](const SmallGame& g) {
                       // An English table laid over the default content is checked as well, and
                       // its issue must name the file under res_en. All its other references
                       // exist, which leaves the room picture as the missing one.
                       g.source("content/res_en/data/flow.csv",
                                "0\tstory_01.csv\ttalk_00.csv\tmovie_00.csv\tSdChara00.csb\t0\t300\t0\troom_en."
                                "png\tHaru\t1\tfever_00\t0\tchara00\n");
                   },
                   "content/res_en/data/flow.csv:1: file-exists: room background \"images/bg/room/room_en.png\""},
        BrokenCase{"a figure without a blink for sad",
                   [](const SmallGame& g) {
                       // Works on a copy of the shared text. The 5 counts "sad" with its two
                       // quotes; searching with the quotes keeps the match on a whole name, and
                       // replacing them with quotes keeps the JSON valid.
                       std::string figure = kFigure;
                       figure.replace(figure.find("\"sad\""), 5, "\"cry\"");
                       g.res("node/chara/c.json", figure);
                   },
                   "content/res/node/chara/c.json: layout-contract: has no animation \"sad\" (needed by "
                   "content/res/data/story/story_00.csv:2)"},
        BrokenCase{"a figure without its head",
                   [](const SmallGame& g) {
                       std::string figure = kFigure;
                       // Six characters: the four letters and both quotes.
                       figure.replace(figure.find("\"head\""), 6, "\"face\"");
                       g.res("node/chara/c.json", figure);
                   },
                   "content/res/node/chara/c.json: layout-contract: has no node \"head\""},
        BrokenCase{"a small figure without its fever animation",
                   [](const SmallGame& g) {
                       std::string sd = kSmallFigure;
                       // The 7 is the length taken out, quotes included; the new name may be
                       // shorter.
                       sd.replace(sd.find("\"boost\""), 7, "\"spin\"");
                       g.res("node/sd/SdChara00.json", sd);
                   },
                   "content/res/node/sd/SdChara00.json: layout-contract: has no animation \"boost\""},
        BrokenCase{
            "a screen layout without a node its code looks up",
            [](const SmallGame& g) {
                // Keeps the animation "In", so that the missing node is the one part of the
                // contract left unmet.
                g.res("scene/Main.json",
                      R"({ "root": { "name": "Main" }, "animations": [ { "name": "In", "start": 0, "end": 1 } ] })");
            },
            "content/res/scene/Main.json: layout-contract: has no node \"Header/Name\" (needed by "
            "game/room/layout_contracts.json:1)"},
        BrokenCase{"a screen layout without an animation its code plays",
                   [](const SmallGame& g) {
                       // The entry starts on the second line of the file, which checks that an
                       // issue points at the entry and not at the top of the list.
                       g.source("game/room/layout_contracts.json",
                                "[\n  { \"layout\": \"scene/Main.csb\", \"animations\": [\"Out\"] }\n]");
                   },
                   "content/res/scene/Main.json: layout-contract: has no animation \"Out\" (needed by "
                   "game/room/layout_contracts.json:2)"},
        BrokenCase{"a screen layout that does not exist",
                   [](const SmallGame& g) {
                       // Adds a second contract file next to the room's. The issue is placed at
                       // the contract, since the layout itself has no file to point to.
                       g.source("game/album/layout_contracts.json", R"([ { "layout": "scene/Album.csb" } ])");
                   },
                   "game/album/layout_contracts.json:1: file-exists: layout \"scene/Album.csb\" does not exist"},
        BrokenCase{"a layout naming a missing picture",
                   [](const SmallGame& g) { g.remove("images/character/sd/sd.png"); },
                   "content/res/node/sd/SdChara00.json:2: file-exists: file \"images/character/sd/sd.png\""},
        BrokenCase{"a layout naming a missing particle file",
                   [](const SmallGame& g) { g.remove("images/particle/par_smoke.json"); },
                   "content/res/scene/Main.json:3: file-exists: file \"images/particle/par_smoke.plist\""},
        BrokenCase{
            "a particle file naming a missing picture", [](const SmallGame& g) { g.remove("images/particle/dot.png"); },
            "content/res/images/particle/par_smoke.json:1: file-exists: particle picture \"images/particle/dot.png\""},
        BrokenCase{
            "an album figure without its stay animation",
            [](const SmallGame& g) { g.res("node/character/chara00.json", R"({ "root": { "name": "Figure" } })"); },
            "content/res/node/character/chara00.json: layout-contract: has no animation \"stay\" (needed by "
            "content/res/data/characters.csv:2)"},
        BrokenCase{"a file the code loads by name is missing",
                   [](const SmallGame& g) { g.remove("sounds/se/pop.mp3"); },
                   "tools/code_files.txt:2: file-exists: file the code loads \"sounds/se/pop.mp3\" does not exist"},
        BrokenCase{"a layout that is not valid JSON",
                   [](const SmallGame& g) { g.res("node/still/1.json", "{ \"root\": {\n  \"name\": }"); },
                   "content/res/node/still/1.json:2: layout-file: not valid JSON"},
        BrokenCase{"a layout nested two million arrays deep",
                   [](const SmallGame& g) { g.res("node/still/1.json", std::string(2'000'000, '[')); },
                   "content/res/node/still/1.json:1: layout-file: not valid JSON: nesting deeper than 200 levels"}));

// Downloaded files take the place of content files with the same name, and the rest of the content
// stays visible. Scripts in the package can therefore use base voices, and base contracts apply to
// the package's screens.
TEST(ContentCheck, ADownloadedVersionIsCheckedOverTheContentAsTheGameReadsIt) {
    const struct {
        const char* what;
        std::function<void(const SmallGame&)> download;
        // Matched as a fragment, as in the broken cases, but an empty text asks for a report with
        // no issues.
        const char* expected; // empty: no issue
    } cases[] = {
        {"a version that only brings a picture", [](const SmallGame& g) { g.package("images/bg/b.png", ""); }, ""},
        {"a version whose chapter loops",
         [](const SmallGame& g) { g.package("data/story/story_01.csv", "1\t\tA\t2\n2\t\tB\t1\n"); },
         "package/data/story/story_01.csv:1: script-end:"},
        {"a version whose English screen lacks a node",
         [](const SmallGame& g) {
             // Lacks the Header node but keeps "In". The contract names scene/Main.csb, so it must
             // be applied to the English variant as well.
             g.package("res_en/scene/Main.json",
                       R"({ "root": { "name": "Main" }, "animations": [ { "name": "In", "start": 0, "end": 1 } ] })");
         },
         "package/res_en/scene/Main.json: layout-contract: has no node \"Header/Name\""},
        {"a version naming a voice nobody has",
         [](const SmallGame& g) { g.package("data/special/event.csv", "1\t\tHi\t0\t\t\t\t\t\t\t\t\tgone\n2\tEND\n"); },
         "package/data/special/event.csv:1: file-exists: voice \"sounds/voice/gone.mp3\""},
    };
    for (const auto& c : cases) {
        SmallGame game;
        c.download(game);
        const Report report = game.check();
        // Handled apart, because an empty fragment is found in every text: the search below would
        // accept any issue and would fail on the empty report that is wanted.
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(report.issues().empty()) << c.what << listing(report);
            continue;
        }
        bool found = false;
        for (const auto& issue : report.issues())
            found = found || content_check::format(issue).find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": expected " << c.expected << "\ngot:" << listing(report);
    }
}

// Runs on the real content in the source tree instead of the small game, so a failure here points
// at the shipped files and not at the checker's test data.
TEST(ContentCheck, TheShippedPackageKeepsTheRulesBuiltIntoTheGame) {
    const Report report = content_check::checkPackageVersion(testing_support::sourcePath("content/package"),
                                                             testing_support::sourcePath("content"));
    EXPECT_TRUE(report.issues().empty()) << listing(report);
}

// An accepted file silences every issue about it, while an entry whose file is no longer missing
// becomes an issue itself, so the list cannot outlive its need.
TEST(ContentCheck, KnownMissingFilesAreAcceptedAndStaleEntriesReported) {
    SmallGame game;
    // Gives two issues, since the characters table and the login script both name this voice.
    game.remove("sounds/voice/v_b.mp3");
    game.remove("data/talk/tuto.csv");
    game.source("tools/known_missing.txt", "# written later\nsounds/voice/v_b.mp3\ndata/talk/tuto.csv  # tutorial\n"
                                           "images/bg/a.png\n");
    // Mistakes in the list itself go into a report of their own and must not be mixed with the
    // content's issues.
    Report listProblems;
    // The path is where the list is read; the second name is the one shown in issues.
    const auto list = content_check::KnownMissing::read(game.root() / "tools/known_missing.txt",
                                                        "tools/known_missing.txt", listProblems);
    ASSERT_TRUE(listProblems.issues().empty()) << listing(listProblems);
    int accepted = 0;
    // Takes out the issues the list covers, counts them in `accepted` and adds one for each stale
    // entry. The two useful entries here cover three issues.
    const Report report = list.filter(game.check(), accepted);
    EXPECT_EQ(accepted, 3) << "v_b is named by the characters table and a login script, tuto.csv by the code";
    // Has to stop the test on a wrong count, because the first issue is read next.
    ASSERT_EQ(report.issues().size(), 1u) << listing(report);
    EXPECT_EQ(
        content_check::format(report.issues()[0]),
        "tools/known_missing.txt:4: known-missing: \"images/bg/a.png\" is no longer missing (or no longer named); "
        "delete the line");
}

} // namespace
