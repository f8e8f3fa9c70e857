// The master tables: the first byte picks the table, the rest is its text.
// Each is read through the same loader the game uses, then looked up the way
// the room and the album do.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/state/DataManager.h"
#include "tools/fuzz/FuzzSandbox.h"

namespace {

constexpr std::array<std::string_view, 5> kTables{"data/flow.csv", "data/items.csv", "data/characters.csv",
                                                  "data/stories.csv", "data/loginbonus.csv"};

void readTable(DataManager& data, std::size_t table) {
    switch (table) {
    case 0:
        data.loadFlow(kTables[0]);
        break;
    case 1:
        data.loadItem(kTables[1]);
        break;
    case 2:
        data.loadCharacter(kTables[2]);
        break;
    case 3:
        data.loadStoryList(kTables[3]);
        break;
    default:
        (void)data.loadLoginBonus(kTables[4]);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const auto& sandbox = fuzz::FuzzSandbox::get();
    auto& data = DataManager::getInstance();
    const std::size_t table = bytes[0] % kTables.size();
    sandbox.writeResource(kTables[table], {reinterpret_cast<const char*>(bytes) + 1, size - 1});
    readTable(data, table);
    (void)data.getCurrentSd();
    (void)data.getNextStoryFileName();
    (void)data.getDisplayMaxExp();
    sandbox.removeResource(kTables[table]);
    readTable(data, table);
    return 0;
}
