#pragma once
// A conversation with the hero, pushed over the room. It draws one of the
// patterns of the personality's talk script (never the one of the previous
// conversation), plays it line by line and offers choices whose love value
// moves the mood, with a result animation ("excellent", "good", "bad"). A
// conversation costs one talk count, paid when its first choice popup opens.
// At its end the scene pops back to the room, or, with no talk count left
// and a rewarded video to offer, goes on to the movie offer. A conversation
// still going after script_config::kMaxLinesPerScript lines ends there (and
// logs it), as after a jump -1, so a looping talk script cannot trap the
// player while the home button is hidden (the tutorial).
//
// Leaving for the movie offer or through "HomeBtn" unwinds the whole scene
// stack to the new scene, so the room the conversation covered does not
// linger paused below it.
//
// Layout "scene/TalkScene.csb", main view "TalkScene" (see PresentationKit.h),
// with "HomeBtn", "TalkCountLabel", "MoodBg/MoodNode/MoodLabel" (MoodNode runs
// "node/MoodNode.csb": "Stay", "Up", "Down"). Result layer
// "layer/TalkSelectLayer.csb". Desktop keys: Space/Return tap, Escape is the
// home button. Main thread only.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "engine/ui/Button.h"
#include "game/script/ChoicePopup.h"
#include "game/script/PresentationKit.h"
#include "game/state/Talk.h"

class TalkScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    static TalkScene* create();
    /// Seeds the draw of the conversation pattern: every later conversation
    /// draws from its own generator seeded with `seed` plus the number of
    /// conversations made since, so a bot's run is repeatable. Unset (the
    /// default), each draws from the device's random source.
    static void setPatternSeed(std::optional<std::uint32_t> seed);
    std::string_view getTypeName() const override { return "TalkScene"; }

    /// Shows the next line, or ends the conversation.
    void goNextTalk();
    /// The touch area's listener; acts when a touch ends.
    void touchNextTalk(engine::Widget* sender, engine::TouchEventType type);
    /// The choice popup for the choice line at the cursor and the lines after it.
    ChoicePopup* createSelectBtns(int count);
    /// Draws the pattern and puts the cursor on its first line.
    void setTalkPattern();
    static bool isSelect(Talk* line);

    engine::Node* getMainView() const { return kit_.getMainView(); }
    void bgControl();
    void characterControl(Talk* line);
    static std::string mabatakiLabel(const std::string& headPicture) {
        return PresentationKit::mabatakiLabel(headPicture);
    }
    void voiceControl(Talk* line);
    static std::vector<std::string> split(const std::string& text, char separator) {
        return PresentationKit::split(text, separator);
    }
    void textMarkerVisible(bool visible) { kit_.textMarkerVisible(visible); }

    const PresentationKit& getKit() const { return kit_; }
    bool isTalkCountUsed() const { return talkCountUsed_; }
    bool hasEnded() const { return ended_; }
    ChoicePopup* getChoicePopup() const { return popup_; }
    /// The result layer while its animation plays, or null.
    engine::Node* getResultLayer() const { return result_; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;

private:
    TalkScene() : kit_(*this, script_players::kTalk) {}
    bool init() override;
    void takeChoice(int lineId, int jump, int love);
    void showResult(int love);
    void finishResult();
    void endTalk();
    void goHome();
    void showMood();
    void showTalkCount();
    void listenToKeys();

    PresentationKit kit_;
    engine::RefPtr<Talk> current_;
    engine::RefPtr<Talk> previous_;
    engine::Button* homeButton_ = nullptr;
    engine::Text* talkCountLabel_ = nullptr;
    engine::Node* moodNode_ = nullptr;
    engine::Text* moodLabel_ = nullptr;
    engine::RefPtr<engine::Timeline> moodTimeline_;
    ChoicePopup* popup_ = nullptr;
    engine::Node* result_ = nullptr;
    static std::uint32_t nextPatternSeed();
    std::mt19937 random_{nextPatternSeed()};
    bool talkCountUsed_ = false;
    bool touchAreaAdded_ = false;
    bool started_ = false;
    bool ended_ = false;
    std::string file_;
    int linesShown_ = 0;
};
