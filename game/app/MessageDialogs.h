#pragma once
// The game draws its own message boxes: a platform's dialog may be missing
// (a desktop without the helper program SDL needs), never shows in a
// screenshot, and does not look like the game. After this call every
// engine::MessageBox shows as the in-game dialog "layer/MessageDialog.csb"
// over the running scene, above its popups. The application calls it at launch.

void installMessageDialogs();
