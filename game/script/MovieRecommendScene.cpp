/*
 * Plays a short script one line per tap and closes it with a two-button popup. Setup loads the
 * story, puts the cursor at 1 and shows the first line straight away; from then on a tap or the
 * advance key goes through touchNext, which either completes the text being revealed or calls
 * goNext. The cursor lives in DataManager, while the input lock and reveal state live in the kit,
 * so the kit has to be built before a line is shown. Both popup answers request the same screen
 * change and differ only in two DataManager flags.
 */
#include "game/script/MovieRecommendScene.h"

#include "engine/platform/Analytics.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/Button.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Sprite.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/HeroPortrait.h"
#include "game/app/LanguageManager.h"
#include "game/app/ScreenFlow.h"
#include "game/script/ScriptConfig.h"
#include "game/state/DataManager.h"

namespace {

constexpr float kPopupLineHeight = 50;

} // namespace

// ---- the offer ---------------------------------------------------------------

MovieRecommendPopup* MovieRecommendPopup::create() { return autoreleaseAfterInit(new MovieRecommendPopup()); }

bool MovieRecommendPopup::init() {
    if (!initWithLayout(script_config::kMovieOfferLayout, "PopupLayer")) return false;
    engine::Node* panel = getPanel();
    if (engine::Node* cover = engine::find(panel, "linecover")) cover->setVisible(false);
    if (auto* chara = engine::find<engine::Sprite>(panel, "chara"))
        chara->setTexture(currentHeroPortrait(PortraitSign::Play));
    if (auto* text = engine::find<engine::Text>(panel, "DescriptionLabel")) {
        text->setLineHeight(kPopupLineHeight);
        text->setString(LanguageManager::getString("popup_movie_5"));
    }
    if (auto* label = engine::find<engine::Text>(panel, "PositiveBtn/PositiveBtnLabel"))
        label->setString(LanguageManager::getString("play_back_btn"));
    if (auto* label = engine::find<engine::Text>(panel, "NegativeBtn/NegativeBtnLabel"))
        label->setString(LanguageManager::getString("back_btn"));
    engine::addButtonFeedback(
        engine::find<engine::Button>(panel, "NegativeBtn"), [this] { decline(); }, engine::ButtonFeedbackScale::Normal,
        engine::ButtonFeedbackSound::Silent);
    engine::addButtonFeedback(
        engine::find<engine::Button>(panel, "PositiveBtn"), [this] { accept(); }, engine::ButtonFeedbackScale::Normal,
        engine::ButtonFeedbackSound::Silent);
    // The back key shares decline with the negative button; the isRunning test keeps a popup that
    // is not on stage from answering.
    listen(std::string(engine::key_commands::kBack), [this](const engine::CustomEvent&) {
        if (isRunning()) decline();
    });
    return true;
}

engine::Node* MovieRecommendPopup::getPanel() const {
    return getMainView() ? getMainView()->getChildByName("Bg") : nullptr;
}

void MovieRecommendPopup::decline() {
    // decline and accept share answered_, so the first answer wins: a double tap, or a button
    // followed by the back key, requests a single screen change.
    if (answered_) return;
    answered_ = true;
    screenFlow().videoOfferToRoom();
}

void MovieRecommendPopup::accept() {
    if (answered_) return;
    answered_ = true;
    DataManager& data = DataManager::getInstance();
    // Both flags are set before the room change is requested, so they already hold whenever the
    // new room reads them.
    data.setInterstitial(false);
    data.setNeedShowVideoRewardedAfterBackToMainSceneFromMovieRecommendScene(true);
    screenFlow().videoOfferToRoom();
}

// ---- the scene ---------------------------------------------------------------

engine::Scene* MovieRecommendScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (MovieRecommendScene* layer = create()) scene->addChild(layer);
    return scene;
}

MovieRecommendScene* MovieRecommendScene::create() { return autoreleaseAfterInit(new MovieRecommendScene()); }

bool MovieRecommendScene::init() {
    if (!Layer::init()) return false;
    engine::Analytics::get().logScreenView("19MovieRecommendScene");
    kit_.build();
    DataManager& data = DataManager::getInstance();
    // Looked up with find because operator[] would add an entry for an unlisted flow; such a flow
    // contributes an empty path here.
    const auto flow = data.flows.find(data.getCurrentFlow());
    data.loadStory(std::string(script_config::kMovieFolder) +
                   (flow != data.flows.end() ? flow->second.getMoviePath() : ""));
    data.setStoryIndex(1);
    // The handler must be in place before goNext starts the first reveal, or the first line could
    // end without its marker.
    kit_.setRevealEndHandler([this] {
        kit_.setInputLock(false);
        kit_.textMarkerVisible(true);
    });
    goNext();
    kit_.addTapArea([this] { touchNext(nullptr, engine::TouchEventType::Ended); });
    listen(std::string(engine::key_commands::kAdvance), [this](const engine::CustomEvent&) {
        if (isRunning()) touchNext(nullptr, engine::TouchEventType::Ended);
    });
    return true;
}

void MovieRecommendScene::onEnter() {
    Layer::onEnter();
    CustomAudioManager::getInstance().play(audio_channels::kBgm, script_config::kTalkMusic);
    // Mood is read on entry and not in init, so the label shows the value of that moment: 40
    // becomes "40%".
    if (auto* mood = engine::find<engine::Text>(getMainView(), "MoodBg/MoodNode/MoodLabel"))
        mood->setString(std::to_string(DataManager::getInstance().getMood()) + "%");
    if (LanguageManager::getCurrentLanguage() != LanguageManager::kJapanese) {
        if (engine::Node* count = engine::find(getMainView(), "TalkCountLabel"))
            count->setPosition(script_config::kTalkCountLabelX, script_config::kTalkCountLabelY);
    }
}

void MovieRecommendScene::onExit() {
    kit_.stopBlinking();
    Layer::onExit();
}

void MovieRecommendScene::goNext() {
    if (popup_) return;
    DataManager& data = DataManager::getInstance();
    Story* line = data.getCurrentStory();
    const int jump = line ? line->getJump() : 0;
    // The cursor moves on before the fetched line is shown. From index 3, a jump of 7 leads to 7
    // and a jump of 0 leads to 4. A negative jump also moves to 4, but the next test then ends the
    // script without showing the line that carries it.
    data.setStoryIndex(jump >= 1 ? jump : data.getStoryIndex() + 1);
    if (!line || line->getName() == script_config::kEndName || jump < 0) {
        kit_.setInputLock(true);
        popup_ = MovieRecommendPopup::create();
        getMainView()->addChild(popup_, script_config::kOverlayZOrder);
        return;
    }
    bgControl(line);
    characterControl(line);
    const std::string name = line->getName();
    if (auto* nameLabel = engine::find<engine::Text>(getMainView(), "TextBg/NameTagBg/NameLabel"))
        nameLabel->setString(name == PresentationKit::kNamePlaceholder ? kit_.getPlayerName() : name);
    const std::vector<std::string>& texts = line->getDescriptions();
    // Only the first description is shown. A line without one passes an empty text, which leaves
    // isTyping false, so the next tap moves on.
    kit_.showText(texts.empty() ? std::string_view{} : std::string_view(texts.front()));
}

void MovieRecommendScene::touchNext(engine::Widget*, engine::TouchEventType type) {
    if (type != engine::TouchEventType::Ended || kit_.isInputLocked()) return;
    if (kit_.isTyping()) {
        kit_.completeReveal();
        return;
    }
    goNext();
    // The marker belongs to the finished line; it stays hidden until the new text is out, and also
    // when goNext has opened the popup.
    kit_.textMarkerVisible(false);
}

void MovieRecommendScene::bgControl(Story* line) {
    if (line) kit_.bgControl(line->getBackground());
}

void MovieRecommendScene::characterControl(Story* line) {
    if (line) kit_.characterControl(line->getChara());
}
