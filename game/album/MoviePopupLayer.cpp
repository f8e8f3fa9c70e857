/*
 * Turns the common popup into a video offer by setting its texts and positive action once the base
 * init() has succeeded.
 */
#include "game/album/MoviePopupLayer.h"

#include "game/app/LanguageManager.h"
#include "game/app/ScreenFlow.h"

bool MoviePopupLayer::init() {
    if (!CommonPopupLayer::init()) return false;
    setDescription(LanguageManager::getString("popup_movie_1"));
    setNegativeText(LanguageManager::getString("cancel_btn"));
    setPositiveText(LanguageManager::getString("watch_btn"));
    setPositiveAction([this] {
        screenFlow().showVideo();
        // Comes last because removal can destroy this popup, which the lambda captures.
        removeFromParent(true);
    });
    return true;
}
