// The JSON texts held inside "SaveData" members, through the converters that
// read them, and back.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/state/DataManager.h"
#include "tools/fuzz/FuzzSandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    (void)fuzz::FuzzSandbox::get();
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    (void)DataManager::arrayToJson(DataManager::jsonToArray(text));
    (void)DataManager::vectStrToJson(DataManager::jsonToVectStr(text));
    (void)DataManager::split(text, ',');
    (void)DataManager::splitToString(text, ',');
    return 0;
}
