#pragma once
// A script outside the story's progression: a personality's special scene
// from the album ("SPECIAL"), a login-bonus scene ("LOGIN") or the replay of
// a chapter already seen ("ALBUM"). It is the story player without the
// opening, the name entry and the progression: in a replay only the choices
// taken before can be taken, and at the end the file is recorded as seen and
// the scene goes back where it came from (a new room after a login scene,
// the album below it otherwise). A scene opened from the album can be left
// before its end by its back button or the desktop's Escape: back to the
// album, nothing recorded.
//
// Layout "scene/StoryScene.csb", main view "MainScene", with "SkipBtn" and
// "BackBtn" (which the album's scenes raise out of the main view, above the
// choice popups).
// Main thread only.

#include <string>

#include "engine/scene/Scene.h"
#include "game/script/StoryPlayer.h"

class SpecialScene : public StoryPlayer {
public:
    /// A scene holding a SpecialScene entered in `mode` ("LOGIN", "SPECIAL", "ALBUM") to play `file`.
    static engine::Scene* createScene(const std::string& mode, const std::string& file);
    static SpecialScene* create(const std::string& mode, const std::string& file);
    std::string_view getTypeName() const override { return "SpecialScene"; }

    const std::string& getMode() const { return mode_; }

protected:
    bool isEndOfScript(const Story& line) const override;
    void prepareChoice(ChoicePopup& popup, int index, int lineId) override;
    void choicesBuilt(ChoicePopup& popup) override;
    void endScript() override;

private:
    SpecialScene() : StoryPlayer(script_players::kSpecial) {}
    bool initSpecial(const std::string& mode, const std::string& file);
    /// The back button and Escape of a scene opened from the album.
    void offerWayBack();
    void leave();

    std::string mode_;
};
