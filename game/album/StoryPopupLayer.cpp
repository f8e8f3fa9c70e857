/*
 * Builds the replay question in two steps, the common popup first and then the texts and action
 * for one script file; create() drops the popup if either step fails.
 */
#include "game/album/StoryPopupLayer.h"

#include "engine/scene/Actions.h"
#include "game/album/AlbumConfig.h"
#include "game/app/LanguageManager.h"
#include "game/app/ScreenFlow.h"

StoryPopupLayer* StoryPopupLayer::create(const std::string& fileName) {
    auto* popup = new StoryPopupLayer();
    if (!popup->CommonPopupLayer::init() || !popup->initWithFile(fileName)) {
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool StoryPopupLayer::initWithFile(const std::string& fileName) {
    setLine();
    setDescription(LanguageManager::getString("description_diary"));
    setNegativeText(LanguageManager::getString("back_btn"));
    setPositiveText(LanguageManager::getString("yes_btn"));
    // The file name is captured by value, since the tap comes long after the caller's reference
    // may have ended.
    setPositiveAction([this, fileName] {
        // When no replay starts, the popup closes right away; otherwise it stays for
        // kReplayPopupSeconds and then removes itself.
        if (!screenFlow().albumToReplay(fileName)) {
            removeLayer();
            return;
        }
        runAction(engine::Sequence::create(
            {engine::Delay::create(album_config::kReplayPopupSeconds), engine::RemoveSelf::create()}));
    });
    return true;
}
