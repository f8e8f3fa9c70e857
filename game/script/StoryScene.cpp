/*
 * Runs a story script on top of the line player in StoryPlayer: initStory picks the script and
 * starts the player, and the overrides supply what is particular to a story, such as where it
 * ends, what a choice records and which screen follows. The opening and the name entry lie over
 * the script and count as covering it while opening_ or nameLayer_ is set, so each pointer must be
 * cleared when its overlay goes. noteLine gathers the next flow as lines go by, and endScript
 * hands it to DataManager before saving, unless the lap is over and startNextLap resets the state
 * instead.
 */
#include "game/script/StoryScene.h"

#include <algorithm>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/NodeLookup.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/LanguageManager.h"
#include "game/app/ScreenFlow.h"
#include "game/script/NameEntryLayer.h"
#include "game/script/ScriptConfig.h"
#include "game/state/DataManager.h"
#include "game/state/StateConfig.h"

namespace {

constexpr engine::Color4B kTakenBeforeColor{166, 166, 166, 255};

/// "op_text1", "op_text2" ... for the opening's text numbers.
std::string openingTextKey(int number) {
    return std::string(script_config::kOpeningTextKeyPrefix) + std::to_string(number);
}

// Keeps the order of first insertion: adding 5 to {3, 5} changes nothing, adding 7 gives {3, 5,
// 7}.
template <class T> void addOnce(std::vector<T>& list, const T& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

} // namespace

engine::Scene* StoryScene::createScene(const std::string& mode, const std::string& file) {
    engine::Scene* scene = engine::Scene::create();
    // When the layer cannot be made, the caller still gets a scene, only an empty one.
    if (StoryScene* layer = create(mode, file)) scene->addChild(layer);
    return scene;
}

StoryScene* StoryScene::create(const std::string& mode, const std::string& file) {
    auto* scene = new StoryScene();
    if (!scene->initStory(mode, file)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool StoryScene::initStory(const std::string& mode, const std::string& file) {
    engine::Analytics::get().logScreenView("10StoryScene");
    DataManager& data = DataManager::getInstance();
    const std::string script = mode == script_config::kStoryMode
                                   ? std::string(script_config::kStoryFolder) + data.getNextStoryFileName()
                                   : file;
    if (!initPlayer(script)) return false;
    engine::Analytics::get().logEvent("STORY", "Start", script, 0);
    // Set only once the player has started, so a script that fails to load leaves the in-story
    // state as it was.
    data.setInStory(true);
    // A next flow of 0 or less stands for the first chapter. closeOpening is what adds the name
    // entry, so that step depends on the opening having been shown.
    if (data.getNextFlow() <= 0 && engine::FileUtils::getInstance().isFileExist(script_config::kOpeningPicture))
        showOpening();
    if (data.getTutorialNum() > 0 && skipButton_) skipButton_->setVisible(false);
    return true;
}

// The skip button, the last frame and the keys all end in closeOpening, whichever comes first.
void StoryScene::showOpening() {
    opening_ = engine::LayoutLoader::createNode(script_config::kOpeningLayout);
    if (engine::Node* font = opening_->getChildByName("font")) {
        for (int number : script_config::kOpeningTextNumbers) {
            // A text node is named by its number alone, so number 3 fills node "3" with the string
            // for "op_text3". A node that is absent or is no text gives null and is passed over.
            auto* text = dynamic_cast<engine::Text*>(font->getChildByName(std::to_string(number)));
            if (text) text->setString(LanguageManager::getString(openingTextKey(number)));
        }
    }
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(script_config::kOpeningLayout);
    // Scales the speed the layout already has instead of replacing it.
    timeline->setTimeSpeed(timeline->getTimeSpeed() * script_config::kOpeningSpeedFactor);
    if (auto* skip = dynamic_cast<engine::Widget*>(opening_->getChildByName("AnimSkipBtn"))) {
        engine::addButtonFeedback(
            skip, [this] { closeOpening(); }, engine::ButtonFeedbackScale::Normal, engine::ButtonFeedbackSound::Silent);
    }
    timeline->setLastFrameCallback([this] { closeOpening(); });
    opening_->runAction(timeline);
    // Played once without looping, after the last-frame callback is set, so the end of the
    // animation closes the opening.
    timeline->gotoFrameAndPlay(0, false);
    getMainView()->addChild(opening_, script_config::kOverlayZOrder);
    // The desktop's Space, Return and Escape skip the opening, as its skip button does.
    for (std::string_view key : {engine::key_commands::kAdvance, engine::key_commands::kBack}) {
        opening_->listen(std::string(key), [this](const engine::CustomEvent&) {
            if (isRunning()) closeOpening();
        });
    }
}

// The pointer is cleared before the node is removed, so a second call, even one arising during the
// removal, returns at the check and cannot add a second name entry.
void StoryScene::closeOpening() {
    if (!opening_) return;
    engine::Node* opening = opening_;
    opening_ = nullptr;
    opening->removeFromParent(true);
    if (DataManager::getInstance().getTutorialNum() > 0) addChild(createNameLayer(), script_config::kNameLayerZOrder);
}

engine::ModalLayer* StoryScene::createNameLayer() {
    NameEntryLayer* layer =
        NameEntryLayer::create(kit_.getPlayerName(), [this](NameEntryLayer* entry, std::string name) {
            closeNameLayer(entry, std::move(name));
        });
    // From here on isCoveredByOverlay() is true, even before the caller has added the layer to the
    // scene.
    nameLayer_ = layer;
    return layer;
}

// The name is stored before nameLayer_ is cleared, so it is set by the time the script counts as
// uncovered. Another layer than the recorded one is dismissed without touching nameLayer_, and a
// null layer just stores the name.
void StoryScene::closeNameLayer(engine::ModalLayer* layer, std::string name) {
    kit_.setPlayerName(std::move(name));
    if (layer == nameLayer_) nameLayer_ = nullptr;
    if (layer) layer->dismiss();
}

// Either of two spellings of the end name closes the script, and so does any negative jump; a jump
// of 0 does not.
bool StoryScene::isEndOfScript(const Story& line) const {
    const std::string name = line.getName();
    return name == script_config::kEndName || name == script_config::kEndNameWithReturn || line.getJump() < 0;
}

void StoryScene::noteLine(const Story& line) {
    // Zero means the line names no flow, so it must not overwrite an earlier one: lines with 0, 4,
    // 0 leave 4.
    if (line.getNextFlow() != 0) nextFlow_ = line.getNextFlow();
}

void StoryScene::prepareChoice(ChoicePopup& popup, int index, int lineId) {
    const auto& history = DataManager::getInstance().selectHistory;
    // Looked up with find, not operator[], so that merely showing a choice creates no history
    // entry for the script.
    const auto taken = history.find(getScriptFile());
    if (taken == history.end()) return;
    if (std::find(taken->second.begin(), taken->second.end(), lineId) == taken->second.end()) return;
    if (engine::Text* label = popup.getLabel(index)) label->setTextColor(kTakenBeforeColor);
}

void StoryScene::choicesBuilt(ChoicePopup& popup) {
    if (DataManager::getInstance().getTutorialNum() <= 0) return;
    // The reference held by the callback keeps the scene alive until the popup has faded in.
    engine::RefPtr<StoryScene> self(this);
    popup.onFadedIn([self] {
        if (engine::Node* tutorial = screenFlow().storyTutorialOverlay()) self->addChild(tutorial);
    });
}

// operator[] creates the script's list at its first choice, and addOnce keeps replays from filling
// it with duplicates.
void StoryScene::choiceTaken(int lineId) { addOnce(DataManager::getInstance().selectHistory[getScriptFile()], lineId); }

void StoryScene::endScript() {
    DataManager& data = DataManager::getInstance();
    // Recorded before the lap check, so the last chapter of a lap counts as seen too.
    addOnce(data.doneStory, getScriptFile());
    if (const auto flow = data.flows.find(data.getCurrentFlow()); flow != data.flows.end())
        addOnce(data.doneChara, flow->second.getCharaId());
    // From the last flow on, the next flow named by the script is ignored and the lap restarts.
    if (data.getCurrentFlow() >= script_config::kLastFlowOfLap) {
        startNextLap();
        return;
    }
    // The next flow and the closed story must both be in place before saveProgress, or the save
    // would still describe a chapter under way.
    data.setNextFlow(nextFlow_);
    data.setInStory(false);
    data.saveProgress();
    screenFlow().countAdPacing("STORY");
    screenFlow().chapterToRoom();
}

// The seen stories, the seen characters and the choice history are not reset here, so choices
// taken in an earlier lap still show as taken. With the next flow at 0, initStory treats the
// coming chapter as the first one and can show the opening again.
void StoryScene::startNextLap() {
    DataManager& data = DataManager::getInstance();
    data.setNextFlow(0);
    data.setCurrentFlow(0);
    data.setExp(0);
    data.setLapCount(data.getLapCount() + 1);
    data.setMood(state_config::kMoodMax);
    data.setTalkRecoveryTime(0);
    data.setFeverCnt(state_config::kFeversPerDay);
    data.setInStory(false);
    // Saved with the new lap's first chapter under way, so a launch after a kill resumes it.
    screenFlow().chapterToNextLap([&data] { data.saveProgress(); });
    CustomAudioManager::getInstance().stop(audio_channels::kBgm);
    CustomAudioManager::getInstance().stop(audio_channels::kVoice);
}
