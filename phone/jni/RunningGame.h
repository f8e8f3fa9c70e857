#pragma once
// The one game a Java host runs, shared by the activity's entry points.

#include <memory>

#include "phone/PhoneGame.h"

namespace phone {

/// Made by nativeCreate, ended by nativeDestroy; empty before and after.
std::unique_ptr<PhoneGame>& runningGame();
/// The running game, or null with one log line naming `entry` when the host calls without one.
PhoneGame* runningGameFor(const char* entry);

} // namespace phone
