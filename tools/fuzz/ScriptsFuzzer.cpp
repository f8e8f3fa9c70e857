// Story and talk scripts: the same text is read as both, then played line by
// line the way the script player walks it (following jumps, a bounded number
// of steps so a jump loop in the input ends the run).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/state/DataManager.h"
#include "tools/fuzz/FuzzSandbox.h"

namespace {

constexpr int kMaxSteps = 500;

void playStory(DataManager& data) {
    data.setStoryIndex(1);
    for (int step = 0; step < kMaxSteps && data.getCurrentStory(); ++step)
        data.nextStory();
}

void playTalk(DataManager& data) {
    for (const auto& [pattern, lines] : data.talks) {
        data.setTalkPattern(pattern);
        data.setTalkIndex(lines.empty() ? 0 : lines.begin()->first);
        for (int step = 0; step < kMaxSteps && data.getCurrentTalk(); ++step)
            data.nextTalk();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const auto& sandbox = fuzz::FuzzSandbox::get();
    auto& data = DataManager::getInstance();
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    sandbox.writeResource("data/story/fuzz.csv", text);
    sandbox.writeResource("data/talk/fuzz.csv", text);
    data.loadStory("data/story/fuzz.csv");
    playStory(data);
    data.loadTalk("data/talk/fuzz.csv");
    playTalk(data);
    return 0;
}
