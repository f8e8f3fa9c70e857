#pragma once
// Keyboard commands of a desktop host, delivered as custom events so screens
// take them like any other event (Node::listen, removed with the node):
//
//     listen(std::string(engine::key_commands::kAdvance), [this](const engine::CustomEvent&) { advance(); });
//
// The desktop posts them for its keys only while no edit box takes the
// keyboard; a phone never posts them, so touch handling stays as it is. A
// screen covered by another one (a pushed scene) is not running and should
// ignore them (Node::isRunning()).

#include <string_view>

namespace engine::key_commands {

/// Space or Return: what a tap on the screen's tap area does.
inline constexpr std::string_view kAdvance = "KeyAdvanceCommand";
/// Ctrl went down: skip ahead while it is held.
inline constexpr std::string_view kSkipPressed = "KeySkipPressedCommand";
/// Ctrl came up: stop skipping.
inline constexpr std::string_view kSkipReleased = "KeySkipReleasedCommand";
/// Escape (also a keyboard's Back key, the mouse's Back button): the screen's home or back button.
inline constexpr std::string_view kBack = "KeyBackCommand";
/// A digit key 1 to 9: the choice of that number on show; the event's userData points to the number (an int).
inline constexpr std::string_view kChoose = "KeyChooseCommand";

} // namespace engine::key_commands
