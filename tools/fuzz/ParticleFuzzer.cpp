// Particle definition files: read, emitted and moved for a few frames.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/AutoreleasePool.h"
#include "engine/ui/ParticleSystem.h"
#include "tools/fuzz/FuzzSandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const auto& sandbox = fuzz::FuzzSandbox::get();
    sandbox.writeResource("particle/Fuzz.json", std::string_view(reinterpret_cast<const char*>(bytes), size));
    engine::ParticleDefinition definition;
    // The input was written under a .json name but is asked for as .plist, so it is reached
    // through the loader's own mapping of names.
    if (engine::ParticleSystem::loadDefinition("particle/Fuzz.plist", definition)) {
        engine::RefPtr<engine::ParticleSystem> particles(engine::ParticleSystem::createWithDefinition(definition));
        if (particles) {
            for (int frame = 0; frame < 8; ++frame)
                particles->update(1.0f / 60);
        }
    }
    // Comes after the block above has let go of its reference, so autoreleased objects do not pile
    // up from input to input.
    engine::AutoreleasePool::getInstance().drain();
    return 0;
}
