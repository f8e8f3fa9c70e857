#pragma once
// Checked lookup of a layout's nodes by name path.
//
//     Node* view = getMainView();
//     if (auto* mood = engine::find<engine::Text>(view, "Header/MoodNode/MoodLabel")) {
//         mood->setString("80%");
//     }
//     auto* back = engine::find<engine::Button>(view, "Bg/BackBtn");
//     if (back) engine::addButtonFeedback(back, [this] { close(); }, engine::ButtonFeedbackScale::Back);
//
// `path` is '/'-separated child names relative to `root` ("" is the root
// itself). The result is null when a step is missing or the node found is not
// a `T` (a renamed or retyped node in a layout), and then one line is logged
// naming the root's layout ("scene/MainScene.csb"; the root's own name when it
// was built in code), the path and what went wrong. Each layout and path is
// reported once per process, so a lookup in a per-frame callback does not
// flood the log. Never cast the result of Node::findNode() instead: a wrong
// type there is undefined behaviour, here it is a log line and a null.
// Main thread only.

#include <string_view>
#include <typeinfo>

#include "engine/scene/Node.h"

namespace engine {

namespace lookup_detail {
/// Logs the failed lookup once per layout and path. `found` is the node of the
/// wrong type, or null for a missing one; `wanted` is the requested type's name.
void reportFailedLookup(const Node* root, std::string_view path, const Node* found, const char* wanted);
} // namespace lookup_detail

template <class T = Node> T* find(const Node* root, std::string_view path) {
    Node* node = root ? root->findNode(path) : nullptr;
    T* typed = dynamic_cast<T*>(node);
    if (!typed) lookup_detail::reportFailedLookup(root, path, node, typeid(T).name());
    return typed;
}

} // namespace engine
