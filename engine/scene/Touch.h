#pragma once
// One finger (or the desktop mouse) on the screen, in world design points.

#include "engine/base/Geometry.h"

namespace engine {

enum class TouchEventType { Began, Moved, Ended, Canceled };

struct Touch {
    int id = 0;
    Vec2 startLocation;
    Vec2 previousLocation;
    Vec2 location;
};

} // namespace engine
