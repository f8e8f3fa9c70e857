#pragma once
// The player's name as the screens show and take it: the stored name or the
// default of the player's language, and whether a typed name can be drawn.

#include <string>

namespace player_name {

/// The stored name; the default of the player's language when none is stored.
std::string stored();
/// The default name of the player's language.
std::string defaultName();
/// Whether the game's fonts draw every character of `name` (an emoji, say, they do not).
bool isDrawable(const std::string& name);

} // namespace player_name
