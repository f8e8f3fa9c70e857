/*
 * Turns rows of the data files into records and answers lookups in them. The load methods have
 * TableFile split a file into lines of fields, fill records by column position and store them in
 * the public containers. Flows and item groups go into maps keyed by the first column, so a later
 * line with the same key replaces the earlier one, while characters and chapters are appended in
 * file order. The lookups work on the flows and items as they stand at the call; on empty tables
 * they give null, 0, the id itself or the range 0 to 0.
 */
#include "game/state/MasterTables.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "game/state/TableFile.h"

namespace {

using Line = TableFile::Line;

const std::string& text(const Line& line, std::size_t column) { return TableFile::field(line, column); }
int number(const Line& line, std::size_t column) { return TableFile::number(line, column); }

} // namespace

void MasterTables::loadFlow(std::string_view fileName) {
    // Clearing first means a flow that the new file does not name is gone afterwards, unlike a
    // group in loadItem.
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
        flow.setMaxexp(number(line, 6));
        flow.setBefore(number(line, 7));
        flow.setRoomBg(text(line, 8));
        flow.setCharaName(text(line, 9));
        flow.setCharaId(number(line, 10));
        flow.setFeverVoice(text(line, 11));
        flow.setFeverText(text(line, 12));
        flow.setIconName(text(line, 13));
        // getId returns a copy and std::move is only a cast, so the key is already taken when the
        // map moves the record's contents out.
        flows.insert_or_assign(flow.getId(), std::move(flow));
    }
}

void MasterTables::loadItem(std::string_view fileName) {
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
        for (std::size_t column = 1; column < line.size(); ++column) {
            ItemPrototype& item = group.emplace_back();
            item.setBoyaki(line[column]);
            item.setExp(number(experienceRow, column));
        }
        // The group is replaced as a whole; prototypes of an earlier line or file with this key
        // are not merged in.
        items.insert_or_assign(number(line, 0), std::move(group));
    }
}

void MasterTables::loadCharacter(std::string_view fileName) {
    const std::vector<Line> lines = TableFile::read(fileName);
    // Starting at 1 passes over the header, and an empty file runs no iteration. Blank lines are
    // not skipped here, so each adds a record.
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const Line& line = lines[index];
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

void MasterTables::loadStoryList(std::string_view fileName) {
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

std::vector<LoginBonus> MasterTables::readLoginBonus(std::string_view fileName) {
    const std::vector<Line> lines = TableFile::read(fileName);
    std::vector<LoginBonus> days;
    // The days go into a local list and no table is touched, so this works without a MasterTables
    // object.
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

const Flow* MasterTables::findFlow(int id) const {
    // The pointer refers to the map's own entry. It survives the insertion of other flows but not
    // loadFlow, which clears the map, so callers must not keep it across a reload.
    const auto found = flows.find(id);
    return found == flows.end() ? nullptr : &found->second;
}

int MasterTables::maxExpOf(int id) const {
    const Flow* flow = findFlow(id);
    return flow ? flow->getMaxexp() : 0;
}

int MasterTables::nearestFlowId(int id) const {
    if (flows.empty() || flows.count(id) != 0) return id;
    int nearest = flows.begin()->first;
    for (const auto& [candidate, flow] : flows) {
        // The subtraction is done in long long because the distance between two int ids can pass
        // the int range. The strict comparison keeps the earlier candidate on a tie, and the map
        // runs upwards: with ids 1 and 5, a search for 3 finds both 2 away and returns 1.
        if (std::llabs(static_cast<long long>(candidate) - id) < std::llabs(static_cast<long long>(nearest) - id))
            nearest = candidate;
    }
    return nearest;
}

saved_range::Range MasterTables::bubbleExpRange() const {
    // The range starts inverted so that the first prototype sets both ends. If there is none, low
    // stays above high, which the return line turns into 0 to 0.
    saved_range::Range range{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    for (const auto& [group, prototypes] : items) {
        for (const ItemPrototype& prototype : prototypes) {
            range.low = std::min(range.low, prototype.getExp());
            range.high = std::max(range.high, prototype.getExp());
        }
    }
    return range.low > range.high ? saved_range::Range{0, 0} : range;
}
