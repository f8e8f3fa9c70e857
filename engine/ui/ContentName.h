#pragma once
// How a content name maps to the JSON file we ship: layouts and particle
// definitions keep the names the code uses ("scene/MainScene.csb",
// "images/particle/par_smoke.plist") and are stored as the same path with
// the extension replaced by ".json". A name already ending in ".json" stays.

#include <string>
#include <string_view>

namespace engine {

std::string jsonFileForContentName(std::string_view name);

} // namespace engine
