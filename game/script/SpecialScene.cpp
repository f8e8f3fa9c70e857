/*
 * Plays one script file through StoryPlayer and supplies what that base leaves open: when the
 * script ends, which choices may be tapped and where the player goes afterwards. createScene wraps
 * the layer that create builds, and initSpecial sets up the player before it adds a way out. While
 * a popup is built, prepareChoice judges the buttons one by one and choicesBuilt then checks the
 * result as a whole. The scene is left through endScript or leave, and the base's ended flag lets
 * only one of them act.
 */
#include "game/script/SpecialScene.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/scene/Director.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/NodeLookup.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/ScreenFlow.h"
#include "game/script/ScriptConfig.h"
#include "game/state/DataManager.h"

namespace {

constexpr std::string_view kLoginMode = "LOGIN";
constexpr std::uint8_t kNotTakenOpacity = 128;

} // namespace

engine::Scene* SpecialScene::createScene(const std::string& mode, const std::string& file) {
    engine::Scene* scene = engine::Scene::create();
    if (SpecialScene* layer = create(mode, file)) scene->addChild(layer);
    return scene;
}

// A failed init releases the only reference and gives null, in which case createScene returns an
// empty scene.
SpecialScene* SpecialScene::create(const std::string& mode, const std::string& file) {
    auto* scene = new SpecialScene();
    if (!scene->initSpecial(mode, file)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// The back button is looked up in the main view, which initPlayer has to build first.
bool SpecialScene::initSpecial(const std::string& mode, const std::string& file) {
    engine::Analytics::get().logScreenView("12SpecialScene");
    mode_ = mode;
    if (!initPlayer(file)) return false;
    if (mode_ != kLoginMode) offerWayBack();
    return true;
}

void SpecialScene::offerWayBack() {
    if (auto* back = engine::find<engine::Button>(getMainView(), "BackBtn")) {
        // Above the choice popups too (they cover the main view), so the scene can be left at any line.
        const engine::RefPtr<engine::Button> keep(back);
        // Removal drops the parent's reference, so `keep` holds the button until addChild takes a
        // new one.
        back->removeFromParent(false);
        addChild(back, script_config::kButtonZOrder);
        back->setVisible(true);
        engine::addButtonFeedback(
            back, [this] { leave(); }, engine::ButtonFeedbackScale::Back);
    }
    listen(std::string(engine::key_commands::kBack), [this](const engine::CustomEvent&) {
        if (isRunning() && !engine::Director::getInstance().isInTransition()) leave();
    });
}

// stopScript returns false once the script has ended, so a second tap, or Escape after the end,
// cannot change the scene twice.
void SpecialScene::leave() {
    if (!stopScript()) return;
    CustomAudioManager& audio = CustomAudioManager::getInstance();
    audio.stop(audio_channels::kBgm);
    audio.stop(audio_channels::kVoice);
    screenFlow().specialToBelow();
}

// A jump of -1 ends the script before that line's text is shown, while a jump of 0 just leads to
// the next line.
bool SpecialScene::isEndOfScript(const Story& line) const {
    return line.getName() == script_config::kEndName || line.getJump() < 0;
}

void SpecialScene::prepareChoice(ChoicePopup& popup, int index, int lineId) {
    // Looking the history up records an empty entry for a file never played.
    const std::vector<int>& taken = DataManager::getInstance().selectHistory[getScriptFile()];
    engine::Button* button = popup.getButton(index);
    if (!button) return;
    if (taken.empty()) {
        button->setTouchEnabled(false);
        return;
    }
    if (std::find(taken.begin(), taken.end(), lineId) != taken.end()) return;
    button->setTouchEnabled(false);
    button->setOpacity(kNotTakenOpacity);
}

// The history covers the whole file, so it can hold entries and still match none of this popup's
// lines.
void SpecialScene::choicesBuilt(ChoicePopup& popup) {
    for (int index = 1;; ++index) {
        engine::Button* button = popup.getButton(index);
        if (!button) break;
        if (button->isVisible() && button->isTouchEnabled()) return;
    }
    // No choice of this popup was taken before (a history lost or never kept):
    // offer them all rather than leave the replay with no way on.
    engine::logWarning("replay of " + getScriptFile() + ": no earlier choice recorded for this popup; all are offered");
    for (int index = 1;; ++index) {
        engine::Button* button = popup.getButton(index);
        if (!button) break;
        button->setTouchEnabled(true);
        button->setOpacity(255);
    }
}

void SpecialScene::endScript() {
    CustomAudioManager& audio = CustomAudioManager::getInstance();
    audio.stop(audio_channels::kBgm);
    audio.stop(audio_channels::kVoice);
    DataManager& data = DataManager::getInstance();
    // A file seen again is already listed, so it is added only once.
    if (std::find(data.doneStory.begin(), data.doneStory.end(), getScriptFile()) == data.doneStory.end())
        data.doneStory.push_back(getScriptFile());
    if (mode_ == kLoginMode) {
        screenFlow().voiceToRoom();
        return;
    }
    screenFlow().specialToBelow();
}
