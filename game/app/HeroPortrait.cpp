/*
 * Builds the path of a popup's portrait from the current icon name: icon "a" with Play gives
 * "images/character/a/popup_play.png", and an empty name selects the shared picture for the same
 * sign.
 */
#include "game/app/HeroPortrait.h"

#include "game/app/AppConfig.h"
#include "game/state/DataManager.h"

std::string currentHeroPortrait(PortraitSign sign) {
    const bool play = sign == PortraitSign::Play;
    const std::string icon = DataManager::getInstance().getCurrentIconName();
    if (icon.empty()) return std::string(play ? app_config::kSharedPlayPortrait : app_config::kSharedHeartPortrait);
    return std::string(app_config::kPortraitFolder) + icon +
           std::string(play ? app_config::kPlayPortraitFile : app_config::kHeartPortraitFile);
}
