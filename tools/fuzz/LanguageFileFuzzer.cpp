// Language files: the input replaces both "ja.json" and "en.json" and the
// language manager reads it again and looks up keys the screens use.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/app/LanguageManager.h"
#include "tools/fuzz/FuzzSandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const auto& sandbox = fuzz::FuzzSandbox::get();
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    sandbox.writeResource("ja.json", text);
    sandbox.writeResource("en.json", text);
    auto& language = LanguageManager::getInstance();
    language.load();
    (void)language.getStringForKey("a");
    (void)language.getStringForKey("MaxTalkCount");
    return 0;
}
