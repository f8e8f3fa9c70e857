#pragma once
// One step of the guided tutorial over the room or the story scene: the
// text and animation of the step current when the layer was built, and a
// catcher over the step's page (its text box) that decides how the player
// goes on (a tap to the next step, a tap that closes the layer, a tap into
// the story chapter, or no tap at all while the player acts on the screen
// below). A page takes no tap for its first 0.3 s, and taps beside it never
// turn it: a player tapping bubbles through the fever reads every page. A new layer closes the
// earlier ones still waiting for the player. The step number lives in
// DataManager (TutorialNum, 1 to 12; 13 means the last step was shown).
//
// Layout "layer/TutoLayer.csb": "textbox/text1" to "textbox/text12" (texts
// whose names are also the string keys), animations "1" to "12".
// Main thread only.

#include <functional>

#include "engine/ui/Layout.h"
#include "engine/ui/ModalLayer.h"

class TutorialLayer : public engine::ModalLayer {
public:
    /// Autoreleased; null when the layer cannot be built.
    static TutorialLayer* create();
    std::string_view getTypeName() const override { return "TutorialLayer"; }

    /// Shows the current step and moves the tutorial on.
    void next();
    /// Leaves the parent with cleanup.
    void removeLayer();

    int getStep() const { return step_; }
    engine::Layout* getCatcher() const { return catcher_; }

    void onEnter() override;
    void onExit() override;

private:
    TutorialLayer() = default;
    bool init() override;

    /// Removes the earlier layers on the same parent that still wait for the player to act on the room.
    void closeWaitingLayers();
    /// Showing a step that waits for the player to act on the room (3 or 6).
    bool isWaitingForRoom() const;
    void setCatcherAction(std::function<void()> action);
    /// Whether the step takes a tap on its page; the page's first moment holds it back.
    void enableCatcher(bool enabled);
    /// Starts the page's first moment, in which it takes no tap.
    void guardCatcher();
    void showText();
    void playStep();
    void close();
    void complete();

    int step_ = 0;
    engine::Layout* catcher_ = nullptr;
    std::function<void()> catcherAction_;
    bool catcherWanted_ = false;
    bool guarded_ = false;
};
