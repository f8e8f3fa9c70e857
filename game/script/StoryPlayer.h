#pragma once
// The player of story-format scripts with a skip button and choices: the
// common part of StoryScene (chapters) and SpecialScene (special scenes,
// login-bonus scenes, chapter replays). Lines come from DataManager's
// `stories` at the cursor StoryIndex.
//
// Advancing (goNextStory): the line at the cursor ends the script when there
// is none or when isEndOfScript() says so; otherwise its background, music,
// figure, still and voice are applied, and a choice line ("select:<n>")
// opens the choice popup while any other line moves the cursor (to its jump
// when that is 1 or more, else by one) and reveals its text. In skip mode a
// line shows whole at once and the next follows 0.05 s later (frame time),
// until a tap, a choice line or the end. Taps (touchNextStory) end skip mode, complete a reveal or
// advance. The variants say what a choice button allows, what taking a
// choice records and how the script ends. A script still going after
// script_config::kMaxLinesPerScript lines ends there (and logs it), as at
// an END, so a looping script cannot trap the player.
//
// Desktop keys (KeyCommands.h): Space/Return tap, Ctrl skips while held.
// Main thread only.

#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Button.h"
#include "game/script/ChoicePopup.h"
#include "game/script/PresentationKit.h"
#include "game/state/Story.h"

class StoryPlayer : public engine::Layer {
public:
    /// Shows the line at the cursor, or ends the script.
    void goNextStory();
    /// The tap area's listener; acts when a touch ends.
    void touchNextStory(engine::Widget* sender, engine::TouchEventType type);
    /// The choice popup for the choice line at the cursor and the `count` - 1
    /// lines after it (the caller adds it to the scene); null when the layout
    /// offers no button for it.
    ChoicePopup* createSelectBtns(int count);

    engine::Node* getMainView() const { return kit_.getMainView(); }
    void bgControl(Story* line);
    void characterControl(Story* line);
    static std::string mabatakiLabel(const std::string& headPicture) {
        return PresentationKit::mabatakiLabel(headPicture);
    }
    void stillControl(Story* line);
    void bgmControl(Story* line);
    void voiceControl(Story* line);
    static std::vector<std::string> split(const std::string& text, char separator) {
        return PresentationKit::split(text, separator);
    }
    void textMarkerVisible(bool visible) { kit_.textMarkerVisible(visible); }

    /// The script being played: the key of its choice history.
    const std::string& getScriptFile() const { return file_; }
    bool isSkipMode() const { return kit_.isSkipMode(); }
    bool isChoiceTaken() const { return choiceTaken_; }
    bool hasEnded() const { return ended_; }
    const PresentationKit& getKit() const { return kit_; }
    /// The choice popup on screen, or null.
    ChoicePopup* getChoicePopup() const { return popup_; }

    void onEnterTransitionDidFinish() override;

protected:
    explicit StoryPlayer(const ScriptPlayerTraits& traits) : kit_(*this, traits) {}
    /// Layout, script, skip button, first line's controls, tap area, marker, keys.
    bool initPlayer(std::string file);

    /// Whether the line at the cursor ends the script (a missing line always does).
    virtual bool isEndOfScript(const Story& line) const = 0;
    /// Sees every line at the cursor before the end test.
    virtual void noteLine(const Story&) {}
    /// Adjusts a choice button for the line `lineId` (greyed, disabled ...).
    virtual void prepareChoice(ChoicePopup&, int /*index*/, int /*lineId*/) {}
    /// Runs once every button is built.
    virtual void choicesBuilt(ChoicePopup&) {}
    /// A choice has been taken and the script has gone on.
    virtual void choiceTaken(int /*lineId*/) {}
    /// Runs once when the script ends.
    virtual void endScript() = 0;
    /// An overlay (opening, name entry) above the tap area takes the taps.
    virtual bool isCoveredByOverlay() const { return false; }

    /// Stops the script where it is, without its end (a scene the player leaves); false when it had ended.
    bool stopScript();
    void startSkipMode();
    void endSkipMode();
    void restoreSkipButton();

    PresentationKit kit_;
    engine::Button* skipButton_ = nullptr;

private:
    void showLine(Story& line);
    /// Skip mode: shows the line whole and moves on after a moment.
    void skipLine();
    void openChoices(const Story& line);
    void takeChoice(int lineId, int jump);
    void listenToKeys();

    std::string file_;
    ChoicePopup* popup_ = nullptr;
    bool choiceTaken_ = false;
    bool ended_ = false;
    bool started_ = false;
    int linesShown_ = 0;
};
