// The saved state: the input is stored as "SaveData" in a real store and the
// game state is built from it as at a launch, then written back as at going
// to the background.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/platform/KeyValueStore.h"
#include "game/state/DataManager.h"
#include "game/state/DataManagerTesting.h"
#include "tools/fuzz/FuzzSandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    (void)fuzz::FuzzSandbox::get();
    auto& store = engine::KeyValueStore::getInstance();
    store.setStringForKey("SaveData", std::string_view(reinterpret_cast<const char*>(bytes), size));
    DataManagerTesting::resetInstance();
    auto& data = DataManager::getInstance();
    (void)data.getDisplayExp();
    (void)data.getTalkCount();
    data.writeSaveData();
    return 0;
}
