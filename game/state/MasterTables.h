#pragma once
// The master tables: the flows, item prototypes, album characters and chapter
// list read from the game's data files, and the lookups the rules make in them.

#include <map>
#include <string_view>
#include <vector>

#include "game/state/Character.h"
#include "game/state/Flow.h"
#include "game/state/ItemPrototype.h"
#include "game/state/LoginBonus.h"
#include "game/state/SavedRange.h"
#include "game/state/StoryList.h"

class MasterTables {
public:
    /// Flow id -> flow. Reading replaces the table.
    std::map<int, Flow> flows;
    /// Item group -> prototypes in column order. Reading replaces the groups the file names.
    std::map<int, std::vector<ItemPrototype>> items;
    /// Album characters in file order. Reading appends.
    std::vector<Character> characters;
    /// Chapter list in file order. Reading appends.
    std::vector<StoryList> storyLists;

    void loadFlow(std::string_view fileName);
    void loadItem(std::string_view fileName);
    void loadCharacter(std::string_view fileName);
    void loadStoryList(std::string_view fileName);
    /// The login bonus days in file order.
    static std::vector<LoginBonus> readLoginBonus(std::string_view fileName);

    /// The flow `id`, or null.
    const Flow* findFlow(int id) const;
    /// Maxexp of flow `id`; 0 when there is no such flow.
    int maxExpOf(int id) const;
    /// `id` when the table has it (or is empty), else the nearest id it has
    /// (the lower one of two as near).
    int nearestFlowId(int id) const;
    /// The experience one bubble may carry: the span of the prototypes' (0 to 0 without any).
    saved_range::Range bubbleExpRange() const;
};
