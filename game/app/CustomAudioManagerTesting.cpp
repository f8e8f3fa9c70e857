/*
 * Resets the handle returned by CustomAudioManager::instance(), which drops the current manager.
 */
#include "game/app/CustomAudioManagerTesting.h"

#include "game/app/CustomAudioManager.h"

void CustomAudioManagerTesting::resetInstance() { CustomAudioManager::instance().reset(); }
