/*
 * Reads the player's name from the key-value store with a default chosen by the current language,
 * and tests a typed name against the font for player names.
 */
#include "game/app/PlayerName.h"

#include "engine/platform/KeyValueStore.h"
#include "engine/ui/FontLibrary.h"
#include "game/app/AppConfig.h"
#include "game/app/LanguageManager.h"
#include "game/state/StateConfig.h"

namespace player_name {

std::string defaultName() {
    return std::string(LanguageManager::getCurrentLanguage() == LanguageManager::kJapanese
                           ? state_config::kDefaultPlayerName
                           : state_config::kEnglishDefaultPlayerName);
}

std::string stored() {
    // The default is worked out on each call and not written here, so a nameless player's name
    // follows the language.
    return engine::KeyValueStore::getInstance().getStringForKey(state_config::kPlayerNameKey, defaultName());
}

bool isDrawable(const std::string& name) {
    return engine::FontLibrary::getInstance().canDraw(app_config::kPlayerNameFont, name);
}

} // namespace player_name
