/*
 * Swaps a popup's picture for the current personality's version: showOn() reads the file the
 * sprite has now, and forCurrentPersonality() picks the path to replace it.
 */
#include "game/album/PopupFace.h"

#include "engine/platform/FileUtils.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Sprite.h"
#include "game/album/AlbumConfig.h"
#include "game/state/DataManager.h"

namespace popup_face {

std::string forCurrentPersonality(const std::string& picture) {
    DataManager& data = DataManager::getInstance();
    const auto flow = data.flows.find(data.getCurrentFlow());
    const std::size_t slash = picture.rfind('/');
    // The end() test comes first because the icon name is read through the iterator.
    if (flow == data.flows.end() || flow->second.getIconName().empty() || slash == std::string::npos) return picture;
    // The last piece keeps its slash: with icon "a", "images/popup/x.png" becomes
    // "images/popup/a/x.png".
    const std::string own = picture.substr(0, slash + 1) + flow->second.getIconName() + picture.substr(slash);
    return engine::FileUtils::getInstance().isFileExist(own) ? own : picture;
}

void showOn(engine::Node* panel) {
    auto* face = engine::find<engine::Sprite>(panel, std::string(album_config::kPopupFaceName));
    if (face && !face->getTextureFile().empty()) face->setTexture(forCurrentPersonality(face->getTextureFile()));
}

} // namespace popup_face
