#pragma once
// How a script line is shown, shared by every script player: background,
// the hero's figure with its blinking, stills, music and voice, the speaker
// tag, the text revealed letter by letter, the marker that invites the next
// tap and the full-screen tap area.
//
// A scene owns one kit and hands it its layer; the kit loads the scene's
// layout into that layer and keeps the presentation state. What differs
// between the players comes from their ScriptPlayerTraits. The kit knows
// nothing of cursors or choices: each scene decides what a line means.
//
// Layout contract (children of the main view): "BgImage", "Black" (both
// optional), "CharaParentNode", "StillNode" (players with stills),
// "TextBg/DescriptionLabel", "TextBg/NameTagBg/NameLabel", "TextMarker"
// (runs "node/TextMarkerNode.csb" with looping "Next" and "Skip").
// A figure layout has sprites "body" and "head" and one blink animation per
// expression ("anger", "normal", "surprise", "question", "shy", "sad", "stay").
// Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "game/script/ScriptPlayerTraits.h"

class PresentationKit {
public:
    static constexpr float kBlinkInterval = 4.0f;
    static constexpr float kSecondsPerCharacter = 0.05f;
    static constexpr float kFigureFadeSeconds = 0.2f;
    static constexpr std::string_view kBlinkTimer = "MabatakiScheduler";
    static constexpr std::string_view kNamePlaceholder = "##YOUR_NAME##";

    PresentationKit(engine::Layer& scene, const ScriptPlayerTraits& traits);
    PresentationKit(const PresentationKit&) = delete;
    PresentationKit& operator=(const PresentationKit&) = delete;

    /// Reads the player's name, loads the layout into the scene, names its
    /// root, empties the texts and gives the marker its timeline.
    void build();

    engine::Node* getMainView() const { return mainView_; }
    const ScriptPlayerTraits& getTraits() const { return traits_; }

    // --- per-line controls ------------------------------------------------
    /// "" keeps the background, "black" covers it, anything else is a picture path.
    void bgControl(std::string_view background);
    /// "layout@body@head"; fewer than two pieces sends the figure away.
    void characterControl(std::string_view chara);
    /// The blink animation for a head picture: the first of a fixed list of words found in its path.
    static std::string mabatakiLabel(std::string_view headPicture);
    /// A still number adds "node/still/<n>.csb" and unlocks it; "" removes every still.
    void stillControl(std::string_view still);
    void bgmControl(std::string_view bgm);
    void voiceControl(std::string_view voice);
    /// The pieces of `text` between separators; empty pieces are dropped.
    static std::vector<std::string> split(const std::string& text, char separator);

    // --- speaker and text ---------------------------------------------------
    /// Shows the speaker tag for `name` (the player's name for the placeholder).
    void showSpeaker(std::string_view name);
    /// Sets the text with the player's name filled in and starts the reveal.
    void showText(std::string_view text);
    /// `text` with every name placeholder replaced by the player's name; an
    /// inserted name is never expanded again.
    std::string fillPlayerName(std::string_view text) const;
    /// Shows every letter at once and the marker.
    void completeReveal();
    bool isTyping() const { return typing_; }
    /// Runs when the last letter of a text appears (not for an empty text,
    /// nor for a text whose last character has no glyph: those wait for a tap).
    void setRevealEndHandler(std::function<void()> handler) { revealEnd_ = std::move(handler); }

    // --- marker, skip mode, input lock --------------------------------------
    void textMarkerVisible(bool visible);
    /// Shows the marker without changing its animation.
    void showMarker();
    void playMarker(std::string_view animation);
    bool isSkipMode() const { return skipMode_; }
    void setSkipMode(bool on) { skipMode_ = on; }
    bool isInputLocked() const { return inputLock_; }
    void setInputLock(bool locked) { inputLock_ = locked; }

    /// Adds the invisible full-screen tap area; `onTap` runs when a touch on it ends.
    engine::Widget* addTapArea(std::function<void()> onTap);

    const std::string& getPlayerName() const { return playerName_; }
    void setPlayerName(std::string name) { playerName_ = std::move(name); }
    const std::string& getCurrentBackground() const { return currentBackground_; }
    const std::string& getCurrentHead() const { return currentHead_; }
    const std::string& getCurrentStill() const { return currentStill_; }
    /// The figure on screen ("CharaParentNode/CharaNode"), or null.
    engine::Node* getFigure() const;
    engine::Text* getDescriptionLabel() const { return description_; }
    /// The timeline of the figure built last (its blink animations), or null.
    engine::Timeline* getFigureTimeline() const { return figureTimeline_.get(); }
    /// Stops the figure's blinking (scenes that leave).
    void stopBlinking();

private:
    void sendFigureAway(engine::Node& parent);
    engine::Node* buildFigure(engine::Node& parent, const std::string& layout);
    void restartBlinking(engine::Node& figure, const std::string& head);
    void revealStep(float elapsedSeconds);
    void endReveal();

    engine::Layer& scene_;
    const ScriptPlayerTraits& traits_;
    engine::Node* mainView_ = nullptr;
    engine::Text* description_ = nullptr;
    engine::Node* nameTag_ = nullptr;
    engine::Text* nameLabel_ = nullptr;
    engine::Node* marker_ = nullptr;
    engine::RefPtr<engine::Timeline> markerTimeline_;
    engine::RefPtr<engine::Timeline> figureTimeline_;

    std::string playerName_;
    std::string currentBackground_;
    std::string currentFigureLayout_;
    std::string currentHead_;
    std::string currentStill_;
    std::function<void()> revealEnd_;
    float revealElapsed_ = 0;
    int revealNext_ = 0;
    int revealLength_ = 0;
    bool typing_ = false;
    bool inputLock_ = false;
    bool skipMode_ = false;
};
