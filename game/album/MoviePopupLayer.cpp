/*
 * Sets up the two-button popup of its base class with the video offer's texts and its own positive
 * action.
 */
#include "game/album/MoviePopupLayer.h"

#include "game/album/AlbumRoutes.h"
#include "game/app/LanguageManager.h"

bool MoviePopupLayer::init() {
    if (!CommonPopupLayer::init()) return false;
    setDescription(LanguageManager::getString("popup_movie_1"));
    setNegativeText(LanguageManager::getString("cancel_btn"));
    setPositiveText(LanguageManager::getString("watch_btn"));
    setPositiveAction([this] {
        AlbumRoutes::startVideo();
        // Comes last because this call can destroy the layer.
        removeFromParent(true);
    });
    return true;
}
