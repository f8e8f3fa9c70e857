#pragma once
// The hero's face on a popup over the room: the current personality's own
// version of the popup's picture ("images/popup/<icon>/<file>"), where the
// content has one, else the picture the layout names.

#include <string>

namespace engine {
class Node;
}

namespace popup_face {

/// The current personality's version of `picture`, or `picture` itself.
std::string forCurrentPersonality(const std::string& picture);
/// Gives the sprite "chara" of `panel` (when it has one) the current personality's version of its picture.
void showOn(engine::Node* panel);

} // namespace popup_face
