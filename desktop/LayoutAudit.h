#pragma once
// Checks of a screen as a player sees it, over the running scene's tree:
//
// - text fit: every shown text's laid-out letters stay inside its box: its
//   own text area when it has one, else the drawn box it sits on (the
//   smallest button, picture or filled panel among its parent and the
//   parent's children that holds the text's anchor), and always on the screen;
//   and its inked letters cross no shine band (ShineBands.h) of a picture it
//   lies on (its parent's or a sibling's button face, sprite or image);
// - ads: no control (a widget that takes touches) and no text lies under a
//   shown ad view of the desktop host (banners, the native ad, self ads; the
//   full-window interstitial is an ad a player closes first).
//
// Each finding names the node by its path of names from the scene
// ("MainScene/Footer/TalkBtn/Caption") and says what is wrong.

#include <string>
#include <vector>

#include "desktop/ShineBands.h"
#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

namespace desktop::layout_audit {

struct Finding {
    std::string nodePath;
    std::string problem;
};

/// Texts under `root` whose letters leave their box or cross a shine of `shines`.
std::vector<Finding> textOverflows(const engine::Node* root, const ShineBands& shines);
/// Controls and texts under `root` that lie under a shown ad view of `adStage`.
std::vector<Finding> coveredByAds(const engine::Node* root, const engine::Node* adStage);
/// The shown ad view of `adStage` over `point` (world space), or null.
const engine::Node* adAt(const engine::Node* adStage, engine::Vec2 point);
/// The node's names from the root of its tree, joined by "/".
std::string pathOf(const engine::Node* node);

} // namespace desktop::layout_audit
