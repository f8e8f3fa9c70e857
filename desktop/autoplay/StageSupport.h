#pragma once
// The moves the autoplay's stages share: what is on screen, the room's
// popups answered on the way, the room waited for with nothing over it.

#include <string>
#include <string_view>

#include "desktop/autoplay/AutoplayBot.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Director.h"

class DataManager;
class Item;
class MainScene;
namespace engine {
class ModalLayer;
class Node;
} // namespace engine

namespace autoplay {

/// Seconds for a scene change (2.0 s fade) and some slack.
inline constexpr double kSceneChangeSeconds = 5.0;
/// The middle of the design area: where a tap on "anywhere" goes.
inline constexpr engine::Vec2 kScreenMiddle{375, 700};

DataManager& data();
/// Whether the chapter (or scene) file is among the ones seen.
bool hasSeen(const std::string& chapter);
/// The popup over `node`, depth first; one on its way out still takes every touch.
engine::ModalLayer* openPopup(engine::Node* node);
/// The shown popup over `node` that a tap reaches: the one drawn last (a review request over the
/// login bonus takes the taps until it closes); null when there is none.
engine::ModalLayer* topPopup(engine::Node* node);
/// What is on screen, for failure reasons: the types of the running scene's children, top first.
std::string onScreen();
/// Whether a `T` is on top with its scene change over (taps reach it only then).
template <class T> bool isUp() {
    return AutoplayBot::top<T>() != nullptr && !engine::Director::getInstance().isInTransition();
}
/// Steps until the room is up; whether it came.
bool roomIsUp(AutoplayBot& bot);
/// The container of the room's bubble places.
inline constexpr const char* kPlacesPath = "Speaks";
/// The first bubble of the room that takes a tap now, depth first.
Item* tappableItem(MainScene& room);
/// Answers the popup on top of the room: turns the second lap's notice, takes the login
/// bonus, closes the review request by "Later" (which keeps the game in the room);
/// false when there is none.
bool answerPopup(AutoplayBot& bot, MainScene& room);
/// A footer button of the room, tapped in its upper quarter: the host's bottom banner covers the
/// rest of it on the desktop (as a phone's banner view would), and a player taps what is visible.
void tapFooterButton(AutoplayBot& bot, MainScene& room, std::string_view path);
/// The room up with no popup over it (popups answered on the way) and its buttons shown
/// (a running fever waited out); null when there is none.
MainScene* quietRoom(AutoplayBot& bot);

} // namespace autoplay
