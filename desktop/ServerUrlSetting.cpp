#include "desktop/ServerUrlSetting.h"

#include "engine/base/Log.h"

namespace desktop {

// FIXME: hand the URL to the game's server settings once they exist; until then it is only reported.
void applyServerUrlSetting(const std::string& url) { engine::logInfo("desktop: server URL " + url); }

} // namespace desktop
