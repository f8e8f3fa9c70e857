/*
 * Looks up animations by exact name; the first match wins, and null means none.
 */
#include "engine/layout/TimelineData.h"

namespace engine {

const AnimationInfo* TimelineData::findAnimation(std::string_view name) const {
    for (const AnimationInfo& animation : animations) {
        if (animation.name == name) return &animation;
    }
    return nullptr;
}

} // namespace engine
