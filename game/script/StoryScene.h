#pragma once
// A story chapter: the chapter of the hero's next personality, entered at a
// level-up and at the very first start. The first chapter opens with the
// opening animation and, during the tutorial, the name entry. Choices
// taken before show grey. At the end the chapter and the personality are
// recorded as seen, the next flow named by the script is handed to the game
// state and a new room follows; after the last personality a new lap
// starts with the first chapter again.
//
// Layout "scene/StoryScene.csb", main view "MainScene" (see PresentationKit.h),
// with "SkipBtn". Overlays "layer/OpLayer.csb" ("font/<k>", "AnimSkipBtn")
// and "layer/PlayerNameLayer.csb" ("Popup/OkBtn/Label", "Popup/NameLabel",
// "In", "Out"). Main thread only.

#include <string>

#include "engine/scene/Scene.h"
#include "engine/ui/ModalLayer.h"
#include "game/script/StoryPlayer.h"

class StoryScene : public StoryPlayer {
public:
    /// A scene holding a StoryScene. Mode "STORY" plays the next flow's chapter
    /// ("data/story/" + its story file); any other mode plays `file`.
    static engine::Scene* createScene(const std::string& mode, const std::string& file);
    static StoryScene* create(const std::string& mode, const std::string& file);
    std::string_view getTypeName() const override { return "StoryScene"; }

    /// The name entry layer (the caller adds it to the scene).
    engine::ModalLayer* createNameLayer();
    /// Takes the entered name and lets the layer leave.
    void closeNameLayer(engine::ModalLayer* layer, std::string name);

    /// The last non-zero next flow met in the script so far.
    int getNextFlow() const { return nextFlow_; }
    /// The opening on screen, or null.
    engine::Node* getOpening() const { return opening_; }
    /// The name entry on screen, or null.
    engine::ModalLayer* getNameLayer() const { return nameLayer_; }

protected:
    bool isEndOfScript(const Story& line) const override;
    void noteLine(const Story& line) override;
    void prepareChoice(ChoicePopup& popup, int index, int lineId) override;
    void choicesBuilt(ChoicePopup& popup) override;
    void choiceTaken(int lineId) override;
    void endScript() override;
    bool isCoveredByOverlay() const override { return opening_ || nameLayer_; }

private:
    StoryScene() : StoryPlayer(script_players::kStory) {}
    bool initStory(const std::string& mode, const std::string& file);
    void showOpening();
    void closeOpening();
    void startNextLap();

    engine::Node* opening_ = nullptr;
    engine::ModalLayer* nameLayer_ = nullptr;
    int nextFlow_ = 0;
};
