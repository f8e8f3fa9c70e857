#pragma once
// The actions of the album's character popup: the still view, the normal
// voices in turn, the special voice and the special scene. Modal over the
// album. Leaving the scene (closing, or a special scene covering the album)
// stops the voice and drops the share listeners: a popup covered once no
// longer reacts to share results until it is opened anew.
//
// Main view: "AlbumPopupLayer" → "Bg". Main thread only.

#include <string>

#include "engine/scene/EventDispatcher.h"
#include "engine/ui/ModalLayer.h"
#include "game/state/Character.h"

class AlbumPopupLayer : public engine::ModalLayer {
public:
    std::string_view getTypeName() const override { return "AlbumPopupLayer"; }

    /// The panel "Bg" under the layout root.
    engine::Node* getMainView() const;

    /// Opens the still full screen with its save button; nothing when the character has no still.
    void showStill(const Character* character);
    /// Plays the next of the character's normal voices ("a@b@c": a, b, c, a, ...).
    void playNormalVoice(const Character* character);
    void playSpecialVoice(const Character* character);
    /// Pushes the character's special scene over the album.
    void playSpecialScene(const Character* character);

    /// Replaces every `from` in `text` by `to`, scanning from the start each time.
    static void strReplace(std::string& text, const std::string& from, const std::string& to);

    int getVoiceIndex() const { return voiceIndex_; }

    void onExit() override;

protected:
    AlbumPopupLayer() = default;
    /// Layer set-up and the screen view; subclasses load their layout.
    bool init() override;
    /// Listens for `eventName` until the popup leaves the scene.
    void listenWhileShown(std::string_view eventName, engine::CustomEventCallback callback);

    engine::Size visibleSize_;

private:
    int voiceIndex_ = 0;
    std::vector<engine::ListenerId> shareListeners_;
};
