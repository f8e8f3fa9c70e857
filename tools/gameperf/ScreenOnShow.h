#pragma once
// The readable name of what the game shows: the screen on top of the running
// scene (its class) and the popup on top of that screen, e.g. "MainScene +
// LoginBonusLayer"; "scene change" while a transition runs, and "+ ad" while
// the desktop host's interstitial or video covers the game. Main thread only.

#include <string>

namespace gameperf {

std::string screenOnShow();

} // namespace gameperf
