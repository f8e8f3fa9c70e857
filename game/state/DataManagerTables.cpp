// DataManager: the master data and script readers and the script cursors.

#include <limits>
#include <string>

#include "engine/base/Log.h"
#include "game/state/DataManager.h"
#include "game/state/TableFile.h"
#include "game/state/Util.h"

namespace {

using Line = TableFile::Line;

// Fills the master data from table files whose columns have fixed positions, and reads the story
// and talk scripts. Flows and item groups are kept in maps by id, characters and story list
// entries in file order, while login bonuses are handed back to the caller. Scripts pass through
// Csv records before they replace the loaded story or talk. The lookups at the end join these
// tables to the state: findFlow resolves the current or next flow id, and the script cursors
// select a line.
const std::string& text(const Line& line, std::size_t column) { return TableFile::field(line, column); }
int number(const Line& line, std::size_t column) { return TableFile::number(line, column); }

// Moving a column in the story file means changing its index here, as fields are found by position
// alone. Column 4 is skipped.
Csv storyCsv(const Line& line) {
    Csv csv;
    csv.setId(number(line, 0));
    csv.setName(text(line, 1));
    csv.setDescription(TableFile::replaceAll(text(line, 2), ";", "\n"));
    csv.setJump(number(line, 3));
    csv.setChara(text(line, 5));
    csv.setBackground(text(line, 6));
    csv.setNextFlow(number(line, 7));
    csv.setNextChara(text(line, 8));
    csv.setBgm(text(line, 9));
    csv.setSe(text(line, 10));
    csv.setStill(text(line, 11));
    csv.setVoice(text(line, 12));
    return csv;
}

// The largest id holds no line: a script read past its last line (or past
// an id too large for an int) ends there instead of overflowing.
constexpr int kPastTheLastLine = std::numeric_limits<int>::max();

// Keeps a cursor that has run off the script at one fixed id, so any number of further taps is
// harmless: 7 becomes 8, but 2147483647 stays 2147483647.
int lineAfter(int id) { return id == kPastTheLastLine ? id : id + 1; }

// Such a line must be left out because the cursor rests on this id after the end; if it were
// stored, a finished script would find a line again.
bool isPastTheLastLine(std::string_view fileName, const Csv& csv) {
    if (csv.getId() != kPastTheLastLine) return false;
    engine::logError(std::string(fileName) + ": a line id of " + std::to_string(kPastTheLastLine) +
                     " or more is beyond the last a script can hold; the line is left out");
    return true;
}

Csv talkCsv(const Line& line) {
    Csv csv;
    csv.setPattern(number(line, 0));
    csv.setId(number(line, 1));
    csv.setName(text(line, 2));
    csv.setDescription(TableFile::replaceAll(text(line, 3), ";", "\r\n"));
    csv.setJump(number(line, 4));
    csv.setLove(number(line, 5));
    csv.setChara(TableFile::replaceAll(text(line, 6), ";", "\n"));
    csv.setBackground(TableFile::replaceAll(text(line, 7), ";", "\n"));
    csv.setBgm(text(line, 8));
    csv.setSe(text(line, 9));
    csv.setVoice(text(line, 10));
    return csv;
}

// A script line carries one description, which is wrapped in a list because Story holds several.
Story storyOf(const Csv& csv) {
    Story story;
    story.setId(csv.getId());
    story.setName(csv.getName());
    story.setDescriptions({csv.getDescription()});
    story.setJump(csv.getJump());
    story.setChara(csv.getChara());
    story.setBackground(csv.getBackground());
    story.setBgm(csv.getBgm());
    story.setVoice(csv.getVoice());
    story.setNextFlow(csv.getNextFlow());
    story.setNextChara(csv.getNextChara());
    story.setStill(csv.getStill());
    return story;
}

engine::RefPtr<Talk> talkOf(const Csv& csv) {
    engine::RefPtr<Talk> talk = Talk::make();
    talk->setId(csv.getId());
    talk->setName(csv.getName());
    talk->setDescription(csv.getDescription());
    talk->setJump(csv.getJump());
    talk->setLove(csv.getLove());
    talk->setChara(csv.getChara());
    talk->setBackground(csv.getBackground());
    talk->setBgm(csv.getBgm());
    talk->setSe(csv.getSe());
    talk->setVoice(csv.getVoice());
    return talk;
}

} // namespace

// Clears the flows before reading, so pointers from findFlow end here and a file without lines
// leaves no flows at all. A repeated id keeps the later line.
void DataManager::loadFlow(std::string_view fileName) {
    flows.clear();
    // No header: every line is a flow, an empty one included.
    for (const Line& line : TableFile::read(fileName)) {
        Flow flow;
        flow.setId(number(line, 0));
        flow.setStory(text(line, 1));
        flow.setTalk(text(line, 2));
        flow.setMoviePath(text(line, 3));
        flow.setSd(text(line, 4));
        flow.setBoyaki(number(line, 5));
        // Read together with the preceding flow in the next column: if that one has a Maxexp of
        // 100 and this one 250, this flow's bar starts at 100 and is full at 250, after 150 more
        // points.
        flow.setMaxexp(number(line, 6));
        flow.setBefore(number(line, 7));
        flow.setRoomBg(text(line, 8));
        flow.setCharaName(text(line, 9));
        flow.setCharaId(number(line, 10));
        flow.setFeverVoice(text(line, 11));
        flow.setFeverText(text(line, 12));
        flow.setIconName(text(line, 13));
        // The move takes place inside insert_or_assign, so getId still reads an intact flow
        // whichever argument is evaluated first.
        flows.insert_or_assign(flow.getId(), std::move(flow));
    }
}

void DataManager::loadItem(std::string_view fileName) {
    const std::vector<Line> lines = TableFile::read(fileName);
    // Line 1 is a header, line 2 the experience of each column.
    if (lines.size() < 2) return;
    const Line& experienceRow = lines[1];
    for (std::size_t index = 2; index < lines.size(); ++index) {
        const Line& line = lines[index];
        // An empty line has no group key of its own; in a file with CR LF
        // line ends it holds just the CR, and reading that as group 0 would
        // replace the real group 0 with an empty one.
        if (line.empty() || (line.size() == 1 && line[0] == "\r")) continue;
        std::vector<ItemPrototype> group;
        // The line's own length sets the size of the group, so groups may differ in size. The text
        // can be indexed directly within that bound, whereas the experience row may be shorter and
        // is read through number.
        for (std::size_t column = 1; column < line.size(); ++column) {
            ItemPrototype& item = group.emplace_back();
            item.setBoyaki(line[column]);
            item.setExp(number(experienceRow, column));
        }
        items.insert_or_assign(number(line, 0), std::move(group));
    }
}

// Adds to characters without clearing it, so entries from an earlier call stay in front. Past the
// header, each line makes an entry, and file order is kept.
void DataManager::loadCharacter(std::string_view fileName) {
    const std::vector<Line> lines = TableFile::read(fileName);
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const Line& line = lines[index];
        // This reference holds until the next emplace_back, which may move the elements, so it
        // must not outlive the pass.
        Character& character = characters.emplace_back();
        character.setId(number(line, 0));
        character.setName(text(line, 1));
        character.setSdName(text(line, 2));
        character.setCharaName(text(line, 3));
        character.setThumbnail(text(line, 4));
        character.setText1(text(line, 5));
        character.setText2(text(line, 6));
        character.setText3(text(line, 7));
        character.setSpecialVoice(text(line, 8));
        character.setSpecialScene(text(line, 9));
        character.setNormalVoice(text(line, 10));
        character.setStill(text(line, 11));
        character.setIconName(text(line, 12));
    }
}

// Appends in file order like loadCharacter. The id is read as a number, but the entry's No stays
// text, exactly as the file spells it.
void DataManager::loadStoryList(std::string_view fileName) {
    const std::vector<Line> lines = TableFile::read(fileName);
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const Line& line = lines[index];
        StoryList& entry = storyLists.emplace_back();
        entry.setId(number(line, 0));
        entry.setNo(text(line, 1));
        entry.setTitle(text(line, 2));
        entry.setFileName(text(line, 3));
    }
}

// Leaves the state untouched and returns the days in file order; a file with nothing after its
// header gives an empty list.
std::vector<LoginBonus> DataManager::loadLoginBonus(std::string_view fileName) const {
    const std::vector<Line> lines = TableFile::read(fileName);
    std::vector<LoginBonus> days;
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const Line& line = lines[index];
        LoginBonus& day = days.emplace_back();
        day.setDay(number(line, 0));
        day.setItemName(text(line, 1));
        day.setDescription(text(line, 2));
        day.setImgName(text(line, 3));
        day.setFileName(text(line, 4));
    }
    return days;
}

// Reads and converts the whole file before touching stories, so the old chapter stays in place
// until the new lines are ready.
void DataManager::loadStory(std::string_view fileName) {
    std::vector<Csv> lines;
    for (const Line& line : TableFile::read(fileName)) {
        Csv csv = storyCsv(line);
        if (isPastTheLastLine(fileName, csv)) continue;
        lines.push_back(std::move(csv));
    }
    stories.clear();
    for (const Csv& csv : lines)
        stories.insert_or_assign(csv.getId(), storyOf(csv));
}

// Unlike a story, a talk file has a header line, and its ids need to be unique only within a
// pattern: pattern 1 id 1 and pattern 2 id 1 are separate lines.
void DataManager::loadTalk(std::string_view fileName) {
    const std::vector<Line> lines = TableFile::read(fileName);
    std::vector<Csv> kept;
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const Line& line = lines[index];
        // A line that starts with a tab has no pattern and is not part of
        // the script; an empty line is kept as pattern 0, id 0.
        if (!line.empty() && line[0].empty()) continue;
        Csv csv = talkCsv(line);
        if (isPastTheLastLine(fileName, csv)) continue;
        kept.push_back(std::move(csv));
    }
    // Drops the map's references to the old talks; code that needs a Talk beyond this point must
    // hold its own RefPtr.
    talks.clear();
    for (const Csv& csv : kept)
        talks[csv.getPattern()].insert_or_assign(csv.getId(), talkOf(csv));
    setTmpCsv(std::move(kept));
}

Story* DataManager::getCurrentStory() {
    const auto found = stories.find(getStoryIndex());
    return found == stories.end() ? nullptr : &found->second;
}

// Both the pattern and the index must match. Using find instead of operator[] keeps a lookup of an
// unknown pattern from adding an empty one.
Talk* DataManager::getCurrentTalk() {
    const auto pattern = talks.find(getTalkPattern());
    if (pattern == talks.end()) return nullptr;
    const auto line = pattern->second.find(getTalkIndex());
    return line == pattern->second.end() ? nullptr : line->second.get();
}

void DataManager::nextStory() { setStoryIndex(lineAfter(getStoryIndex())); }

void DataManager::nextTalk() { setTalkIndex(lineAfter(getTalkIndex())); }

// Null for an unknown id, so callers have to check. The pointer leads into flows and is good until
// the next loadFlow.
const Flow* DataManager::findFlow(int id) const {
    const auto found = flows.find(id);
    return found == flows.end() ? nullptr : &found->second;
}

// Returns a copy, empty when the current id has no flow, so the result stays usable after the
// tables are reloaded.
std::string DataManager::getCurrentSd() const {
    const Flow* flow = findFlow(getCurrentFlow());
    return flow ? flow->getSd() : std::string{};
}

std::string DataManager::getCurrentIconName() const {
    const Flow* flow = findFlow(getCurrentFlow());
    return flow ? flow->getIconName() : std::string{};
}

// Follows NextFlow, not CurrentFlow. levelUp copies the next id into the current one without
// advancing it, so until NextFlow is set again this names the story of the flow just entered.
std::string DataManager::getNextStoryFileName() const {
    const Flow* flow = findFlow(getNextFlow());
    return flow ? flow->getStory() : std::string{};
}

std::vector<int> DataManager::split(std::string_view text, char separator) {
    std::vector<int> values;
    for (std::string_view piece : TableFile::splitPieces(text, separator)) {
        if (!piece.empty()) values.push_back(Util::stringParse<int>(piece));
    }
    return values;
}

// Copies the pieces out of the view, so the result does not depend on the lifetime of text. Empty
// pieces are left out, and a text of separators alone gives an empty list.
std::vector<std::string> DataManager::splitToString(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    for (std::string_view piece : TableFile::splitPieces(text, separator)) {
        if (!piece.empty()) pieces.emplace_back(piece);
    }
    return pieces;
}
