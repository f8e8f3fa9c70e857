/*
 * Fills the popup's layout once, in init(), with a portrait and two localised sentences, then
 * gives it two ways to close, the button and the back key, which both end in removeLayer().
 */
#include "game/album/MovieFinishPopupLayer.h"

#include "engine/scene/KeyCommands.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/album/AlbumConfig.h"
#include "game/app/HeroPortrait.h"
#include "game/app/LanguageManager.h"

namespace cfg = album_config;

bool MovieFinishPopupLayer::init() {
    if (!initWithLayout(cfg::kMovieFinishLayout, cfg::kPopupRootName)) return false;
    engine::Node* panel = engine::find(getMainView(), "Bg");
    if (auto* chara = engine::find<engine::Sprite>(panel, "chara"))
        chara->setTexture(currentHeroPortrait(PortraitSign::Play));
    if (auto* first = engine::find<engine::Text>(panel, "DescriptionLabel"))
        first->setString(LanguageManager::getString("popup_movie_3"));
    // Every language but Japanese reads "en.json", so the size test below asks for "not Japanese"
    // rather than for English.
    if (auto* second = engine::find<engine::Text>(panel, "DescriptionLabel_0")) {
        second->setString(LanguageManager::getString("popup_movie_4"));
        // The English sentence is longer than the Japanese one the layout is sized for.
        if (LanguageManager::getCurrentLanguage() != LanguageManager::kJapanese)
            second->setFontSize(cfg::kMovieFinishEnglishFontSize);
    }
    engine::addButtonFeedback(engine::find<engine::Button>(panel, "PositiveBtn"), [this] { removeLayer(); });
    listen(std::string(engine::key_commands::kBack), [this](const engine::CustomEvent&) {
        // A back key that arrives while the layer is not running or is already being dismissed is
        // ignored, so it cannot start a second dismissal.
        if (isRunning() && !isDismissing()) removeLayer();
    });
    return true;
}
