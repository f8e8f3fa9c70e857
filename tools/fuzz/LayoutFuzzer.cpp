// Layout files with their timelines: the input is a layout that is built into
// a node tree, given its timeline, and played for a few frames.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/AutoreleasePool.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Node.h"
#include "tools/fuzz/FuzzSandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const auto& sandbox = fuzz::FuzzSandbox::get();
    sandbox.writeResource("layout/Fuzz.json", std::string_view(reinterpret_cast<const char*>(bytes), size));
    engine::LayoutLoader::clearCache();
    {
        engine::RefPtr<engine::Node> root(engine::LayoutLoader::createNode("layout/Fuzz.csb"));
        engine::Timeline* timeline = engine::LayoutLoader::createTimeline("layout/Fuzz.csb");
        root->runAction(timeline);
        for (const auto& animation : timeline->getData().animations) {
            timeline->play(animation.name, false);
            for (int frame = 0; frame < 4; ++frame)
                timeline->step(1.0f / 60);
        }
        root->stopAllActions();
    }
    engine::AutoreleasePool::getInstance().drain();
    return 0;
}
