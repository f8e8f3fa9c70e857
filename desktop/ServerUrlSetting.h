#pragma once
// Where the desktop's --server-url goes: the game server's base URL for
// development servers. The game's server settings own the value.

#include <string>

namespace desktop {

/// Hands `url` to the game's server settings.
void applyServerUrlSetting(const std::string& url);

} // namespace desktop
