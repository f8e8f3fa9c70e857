// DataManager: the story and talk script readers and their cursors.

#include <limits>
#include <string>

#include "engine/base/Log.h"
#include "game/state/DataManager.h"
#include "game/state/TableFile.h"
#include "game/state/Util.h"

namespace {

using Line = TableFile::Line;

// Reads story and talk scripts into maps and walks through them with cursors. A line of the file
// becomes a Csv, is checked, and is then turned into a Story keyed by id or a Talk keyed by
// pattern and id. The cursors are plain ids held in the state: nextStory and nextTalk raise them,
// and getCurrentStory and getCurrentTalk look them up. Loading does not move a cursor, so the
// caller has to set it for the new script.
const std::string& text(const Line& line, std::size_t column) { return TableFile::field(line, column); }
int number(const Line& line, std::size_t column) { return TableFile::number(line, column); }

// Column 4 is not read. A semicolon in the description stands for a line break, so "a;b" is shown
// on two lines.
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

// Adding 1 to the largest int would be undefined behaviour, so the cursor stays there; as no line
// has that id, further steps keep finding nothing.
int lineAfter(int id) { return id == kPastTheLastLine ? id : id + 1; }

bool isPastTheLastLine(std::string_view fileName, const Csv& csv) {
    if (csv.getId() != kPastTheLastLine) return false;
    engine::logError(std::string(fileName) + ": a line id of " + std::to_string(kPastTheLastLine) +
                     " or more is beyond the last a script can hold; the line is left out");
    return true;
}

// The columns sit one further right than an id-first layout because the pattern comes first.
// Semicolons become CR LF in the description but a bare LF in the character and background fields.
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

// The pattern is not copied into the Talk; loadTalk uses it as the outer key of talks.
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

// Has no header to skip, so the first line counts too. When two lines share an id, the later one
// wins.
void DataManager::loadStory(std::string_view fileName) {
    std::vector<Csv> lines;
    for (const Line& line : TableFile::read(fileName)) {
        Csv csv = storyCsv(line);
        if (isPastTheLastLine(fileName, csv)) continue;
        lines.push_back(std::move(csv));
    }
    // Destroys the Story objects, so a pointer from getCurrentStory must not be kept across a
    // load.
    stories.clear();
    for (const Csv& csv : lines)
        stories.insert_or_assign(csv.getId(), storyOf(csv));
}

void DataManager::loadTalk(std::string_view fileName) {
    const std::vector<Line> lines = TableFile::read(fileName);
    std::vector<Csv> kept;
    // Starts at 1 to pass over the header line; an empty file simply yields no talks.
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const Line& line = lines[index];
        // A line that starts with a tab has no pattern and is not part of
        // the script; an empty line is kept as pattern 0, id 0.
        if (!line.empty() && line[0].empty()) continue;
        Csv csv = talkCsv(line);
        if (isPastTheLastLine(fileName, csv)) continue;
        kept.push_back(std::move(csv));
    }
    talks.clear();
    for (const Csv& csv : kept)
        talks[csv.getPattern()].insert_or_assign(csv.getId(), talkOf(csv));
    // Moved last, since the loop above still reads kept. This list holds the lines in file order,
    // including any that a later line with the same pattern and id replaced in talks.
    setTmpCsv(std::move(kept));
}

// Null means that no line has the cursor's id, which happens past the end and also in a gap: with
// ids 1, 2 and 4, the step after 2 finds nothing, and one more step reaches 4.
Story* DataManager::getCurrentStory() {
    const auto found = stories.find(getStoryIndex());
    return found == stories.end() ? nullptr : &found->second;
}

// The map keeps ownership; the raw pointer does not keep the Talk alive once loadTalk clears
// talks.
Talk* DataManager::getCurrentTalk() {
    const auto pattern = talks.find(getTalkPattern());
    if (pattern == talks.end()) return nullptr;
    const auto line = pattern->second.find(getTalkIndex());
    return line == pattern->second.end() ? nullptr : line->second.get();
}

void DataManager::nextStory() { setStoryIndex(lineAfter(getStoryIndex())); }

void DataManager::nextTalk() { setTalkIndex(lineAfter(getTalkIndex())); }

// Empty pieces are dropped, not read as 0: "1,,3" split at commas gives 1 and 3, so an index in
// the result may not match the position in the text.
std::vector<int> DataManager::split(std::string_view text, char separator) {
    std::vector<int> values;
    for (std::string_view piece : TableFile::splitPieces(text, separator)) {
        if (!piece.empty()) values.push_back(Util::stringParse<int>(piece));
    }
    return values;
}

std::vector<std::string> DataManager::splitToString(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    for (std::string_view piece : TableFile::splitPieces(text, separator)) {
        if (!piece.empty()) pieces.emplace_back(piece);
    }
    return pieces;
}
