/*
 * Plays one conversation: init loads the talk script and draws a pattern, and the first line
 * starts once the scene transition is over. goNextTalk is the hub: it shows the line at the cursor
 * kept in DataManager and moves the cursor on, while a choice line opens a popup whose answer runs
 * through takeChoice, showResult and finishResult back to goNextTalk. The kit's input lock is
 * closed while a popup fades in and again from the choice until its result is over. endTalk and
 * goHome share ended_, so the scene asks to be left only once.
 */
#include "game/script/TalkScene.h"

#include <algorithm>
#include <optional>

#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Analytics.h"
#include "engine/scene/Actions.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/ParticleSystem.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/LanguageManager.h"
#include "game/app/ScreenFlow.h"
#include "game/script/ChoiceLine.h"
#include "game/script/ScriptConfig.h"
#include "game/state/DataManager.h"
#include "game/state/EventNames.h"

namespace {

constexpr std::string_view kFirstTalkReview = "FirstTalk";

/// What a choice's love value shows.
struct TalkResult {
    std::string_view animation;
    // Label played on moodTimeline_, whereas animation names a label in the result layer's own
    // timeline.
    std::string_view mood;
    bool particle;
    std::string_view sound;
};

// The two rewarding values must match exactly, while any other negative value counts as bad. A
// value that is neither gives nullopt: no animation, no sound and no mood movement, though
// takeChoice still adds the love to the mood.
std::optional<TalkResult> resultFor(int love) {
    if (love == script_config::kExcellentLove)
        return TalkResult{"excellent", script_config::kMoodUp, true, "excellent.mp3"};
    if (love == script_config::kGoodLove) return TalkResult{"good", script_config::kMoodUp, true, "good.mp3"};
    if (love < 0) return TalkResult{"bad", script_config::kMoodDown, false, "bad.mp3"};
    return std::nullopt;
}

/// Set by a bot for repeatable conversations; advanced by each conversation.
std::optional<std::uint32_t> patternSeed;

} // namespace

void TalkScene::setPatternSeed(std::optional<std::uint32_t> seed) { patternSeed = seed; }

std::uint32_t TalkScene::nextPatternSeed() {
    if (!patternSeed) return std::random_device{}();
    // Hands out the seed and then advances it: a seed of 7 gives the next three scenes 7, 8 and 9.
    // It is drawn when random_ is constructed, so setPatternSeed has no effect on a scene that
    // already exists.
    return (*patternSeed)++;
}

engine::Scene* TalkScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (TalkScene* layer = create()) scene->addChild(layer);
    return scene;
}

TalkScene* TalkScene::create() { return autoreleaseAfterInit(new TalkScene()); }

bool TalkScene::init() {
    if (!Layer::init()) return false;
    engine::Analytics::get().logScreenView("9TalkScene");
    // Must come before the lookups, which search the main view of the kit. A node the layout lacks
    // leaves a null pointer, which is why the uses below check first.
    kit_.build();
    engine::Node* view = getMainView();
    homeButton_ = engine::find<engine::Button>(view, "HomeBtn");
    talkCountLabel_ = engine::find<engine::Text>(view, "TalkCountLabel");
    moodNode_ = engine::find(view, "MoodBg/MoodNode");
    moodLabel_ = engine::find<engine::Text>(view, "MoodBg/MoodNode/MoodLabel");
    if (homeButton_) homeButton_->setLocalZOrder(script_config::kButtonZOrder);

    DataManager& data = DataManager::getInstance();
    // Stands during the tutorial; otherwise the current flow names the script.
    std::string file(script_config::kTutorialTalkFile);
    if (data.getTutorialNum() < 1) {
        const auto flow = data.flows.find(data.getCurrentFlow());
        file = std::string(script_config::kTalkFolder) + (flow != data.flows.end() ? flow->second.getTalk() : "");
    }
    data.loadTalk(file);
    file_ = file;
    // Needs the loaded script, since it counts the patterns in data.talks, and must run before the
    // first getCurrentTalk, since it sets the cursor.
    setTalkPattern();

    // Runs when a line's text is fully shown: taps are accepted again and the marker invites the
    // next one.
    kit_.setRevealEndHandler([this] {
        kit_.setInputLock(false);
        kit_.textMarkerVisible(true);
    });
    // Shows the first line's background and character while the scene is still coming in. The
    // cursor stays put, so the first goNextTalk reads the same line again and adds its voice and
    // text.
    current_.reset(data.getCurrentTalk());
    bgControl();
    characterControl(current_.get());
    if (data.getTutorialNum() > 0 && homeButton_) homeButton_->setVisible(false);
    return true;
}

// Patterns are numbered from 1. With 4 patterns and 2 played last, the candidates are 1, 3 and 4,
// and the draw picks a position from 0 to 2; position 1 gives pattern 3.
void TalkScene::setTalkPattern() {
    DataManager& data = DataManager::getInstance();
    const int patterns = static_cast<int>(data.talks.size());
    std::vector<int> candidates;
    for (int pattern = 1; pattern <= patterns; ++pattern)
        candidates.push_back(pattern);
    const int before = data.getBeforeTalk();
    // The remembered number may come from another script, so it is used only when it lies in this
    // script's range.
    if (before >= 1 && before <= patterns && patterns > 1)
        candidates.erase(std::remove(candidates.begin(), candidates.end(), before), candidates.end());
    // A script with one pattern plays it again rather than leaving nothing to say.
    int drawn = 1;
    if (!candidates.empty()) {
        std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
        drawn = candidates[pick(random_)];
    }
    // A tutorial draw is not remembered, so it excludes nothing from the next conversation.
    if (data.getTutorialNum() == 0) data.setBeforeTalk(drawn);
    data.setTalkPattern(drawn);
    data.setTalkIndex(1);
}

bool TalkScene::isSelect(Talk* line) { return line && isChoiceName(line->getName()); }

// May run more than once for the same scene, so touchAreaAdded_ keeps a second tap area from being
// laid over the first.
void TalkScene::onEnter() {
    Layer::onEnter();
    CustomAudioManager::getInstance().play(audio_channels::kBgm, script_config::kTalkMusic);
    if (moodNode_) {
        // Kept in a member because showResult later plays the up and down movements on it.
        moodTimeline_.reset(engine::LayoutLoader::createTimeline(script_config::kMoodLayout));
        moodNode_->runAction(moodTimeline_.get());
        moodTimeline_->play(script_config::kMoodStay, false);
    }
    showMood();
    if (LanguageManager::getCurrentLanguage() != LanguageManager::kJapanese && talkCountLabel_)
        talkCountLabel_->setPosition(script_config::kTalkCountLabelX, script_config::kTalkCountLabelY);
    showTalkCount();
    if (!touchAreaAdded_) {
        touchAreaAdded_ = true;
        // The tap area reports a finished tap without details, so the listener gets a null widget
        // and the Ended type it waits for.
        kit_.addTapArea([this] { touchNextTalk(nullptr, engine::TouchEventType::Ended); });
    }
}

void TalkScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    // Keeps a repeated entry from adding the listeners twice and from skipping a line.
    if (started_) return;
    started_ = true;
    kit_.playMarker(script_config::kMarkerNext);
    if (homeButton_) {
        engine::addButtonFeedback(
            homeButton_, [this] { goHome(); }, engine::ButtonFeedbackScale::Back, engine::ButtonFeedbackSound::Silent);
    }
    listen(std::string(event_names::kMood), [this](const engine::CustomEvent&) { showMood(); });
    listen(std::string(event_names::kTalkCount), [this](const engine::CustomEvent&) { showTalkCount(); });
    listenToKeys();
    goNextTalk();
}

// Keys do not pass through the nodes on screen as touches do, so an open popup or result has to be
// checked here by hand. The back key also needs a visible home button, which disables it during
// the tutorial.
void TalkScene::listenToKeys() {
    listen(std::string(engine::key_commands::kAdvance), [this](const engine::CustomEvent&) {
        if (isRunning() && !popup_ && !result_) touchNextTalk(nullptr, engine::TouchEventType::Ended);
    });
    listen(std::string(engine::key_commands::kBack), [this](const engine::CustomEvent&) {
        if (isRunning() && homeButton_ && homeButton_->isVisible() && !popup_ && !result_) goHome();
    });
}

void TalkScene::goNextTalk() {
    if (ended_) return;
    previous_ = current_;
    // The jump is tested on the line already shown, not on the coming one, so a line with jump -1
    // stays readable until the player taps on.
    if (previous_ && previous_->getJump() == -1) {
        endTalk();
        return;
    }
    DataManager& data = DataManager::getInstance();
    current_.reset(data.getCurrentTalk());
    // Counts each line fetched here, a choice line as one. With a limit of 3, three lines are
    // shown and the fetch of a fourth ends the conversation.
    if (current_ && ++linesShown_ > script_config::kMaxLinesPerScript) {
        engine::logWarning("talk script " + file_ + " pattern " + std::to_string(data.getTalkPattern()) +
                           ": no end after " + std::to_string(script_config::kMaxLinesPerScript) +
                           " lines (a loop?); it ends here");
        current_.reset();
    }
    // Reached when the cursor points at no line or when the limit above has cleared it.
    if (!current_) {
        endTalk();
        return;
    }
    bgControl();
    characterControl(current_.get());
    voiceControl(current_.get());
    if (isSelect(current_.get())) {
        ChoicePopup* popup = createSelectBtns(choiceCount(current_->getName()));
        if (!popup) {
            // Nothing the popup could offer: go on with the next line.
            data.setTalkIndex(data.getTalkIndex() + 1);
            goNextTalk();
            return;
        }
        addChild(popup);
    } else {
        kit_.showSpeaker(current_->getName());
        kit_.showText(current_->getDescription());
    }
    const int jump = current_->getJump();
    // A jump of 1 or more is an absolute index, anything else means the following line: at index
    // 4, jump 9 leads to 9 and jump 0 to 5. After a choice line this value is provisional, as
    // takeChoice sets the index again.
    data.setTalkIndex(jump >= 1 ? jump : data.getTalkIndex() + 1);
}

// On success the cursor has passed the choices built and input stays locked until the popup has
// faded in; on failure the lock is open again and null is returned.
ChoicePopup* TalkScene::createSelectBtns(int count) {
    kit_.setInputLock(true);
    DataManager& data = DataManager::getInstance();
    // Charged once per scene, however many choice lines the conversation has.
    if (!talkCountUsed_) {
        data.decrementTalkCount();
        talkCountUsed_ = true;
    }
    ChoicePopup* popup = ChoicePopup::create(kit_.getTraits().choicePopup);
    if (!popup) {
        kit_.setInputLock(false);
        return nullptr;
    }
    // Kept for the log and for putting the cursor back when no choice can be built.
    const int choiceLine = data.getTalkIndex();
    int built = 0;
    for (int index = 1; index <= count; ++index) {
        Talk* choice = data.getCurrentTalk();
        engine::Button* button = popup->getButton(index);
        if (!choice || !button) {
            engine::logError("talk pattern " + std::to_string(data.getTalkPattern()) + ": choice line at " +
                             std::to_string(choiceLine) + " announces " + std::to_string(count) + " choices; " +
                             std::to_string(built) + " could be built");
            break;
        }
        if (engine::Text* label = popup->getLabel(index)) label->setString(choice->getDescription());
        // The button's closure takes plain values, so it does not depend on the Talk object when
        // it is pressed later.
        const int lineId = choice->getId();
        const int jump = choice->getJump();
        const int love = choice->getLove();
        engine::addButtonFeedback(
            button, [this, lineId, jump, love] { takeChoice(lineId, jump, love); },
            engine::ButtonFeedbackScale::Choice);
        ++built;
        data.nextTalk();
    }
    // Fewer choices than announced still make a usable popup; only none at all is a failure.
    if (built == 0) {
        data.setTalkIndex(choiceLine);
        kit_.setInputLock(false);
        return nullptr;
    }
    // With 2 choices built, the buttons from the third on are hidden.
    popup->hideButtonsFrom(built + 1);
    popup_ = popup;
    popup->onFadedIn([this] { kit_.setInputLock(false); });
    return popup;
}

// The lock refuses presses during the fade-in and, closed here, a second press during the
// fade-out. It stays closed until finishResult.
void TalkScene::takeChoice(int lineId, int jump, int love) {
    if (kit_.isInputLocked() || !popup_) return;
    kit_.setInputLock(true);
    DataManager::getInstance().setTalkIndex(choiceTarget(lineId, jump));
    popup_->lockButtons();
    popup_->fadeOutAndLeave([this, love] {
        // popup_ is cleared and result_ set within this one callback, so the key handlers never
        // find both empty between the popup and its result.
        popup_ = nullptr;
        DataManager::getInstance().incrementMood(love);
        showResult(love);
    });
}

void TalkScene::showResult(int love) {
    engine::Node* layer = engine::LayoutLoader::createNode(script_config::kTalkResultLayout);
    addChild(layer);
    // Besides blocking the keys, a set result_ is what lets finishResult run, and it runs once per
    // result.
    result_ = layer;
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(script_config::kTalkResultLayout);
    layer->runAction(timeline);
    const std::optional<TalkResult> shown = resultFor(love);
    if (shown) {
        // Moves the mood node in step with the result, up or down.
        if (moodTimeline_) moodTimeline_->play(shown->mood, false);
        if (shown->particle) {
            engine::ParticleSystem* particle =
                engine::ParticleSystem::create(std::string(script_config::kResultParticle));
            particle->setAutoRemoveOnFinish(true);
            if (engine::Node* moodBg = getMainView()->getChildByName("MoodBg"))
                particle->setPosition(moodBg->getPosition());
            getMainView()->addChild(particle, script_config::kButtonZOrder);
        }
        CustomAudioManager::getInstance().play(audio_channels::kSe, shown->sound);
    }
    // The label is checked first because the last-frame callback is the way on from here; without
    // an animation to play, the conversation would stop.
    if (shown && timeline->isAnimationInfoExists(shown->animation)) {
        timeline->setLastFrameCallback([this] { finishResult(); });
        timeline->play(shown->animation, false);
        return;
    }
    // No animation for this love value: the result counts as shown at once (on the next frame).
    layer->runAction(engine::CallFunction::create([this] { finishResult(); }));
}

// This can be called from an action running on the layer itself, so keepAlive holds the layer
// until the function is done. result_ is cleared first to turn a repeated call away.
void TalkScene::finishResult() {
    engine::Node* layer = result_;
    if (!layer) return;
    result_ = nullptr;
    engine::RefPtr<engine::Node> keepAlive(layer);
    // Opened before goNextTalk, since the next line may be another choice line that locks input
    // again; opening it afterwards would undo that lock.
    kit_.setInputLock(false);
    goNextTalk();
    layer->removeFromParent(true);
}

void TalkScene::touchNextTalk(engine::Widget*, engine::TouchEventType type) {
    if (type != engine::TouchEventType::Ended || ended_) return;
    if (kit_.isInputLocked()) return;
    // The first tap on a line still being typed only completes its text; the next tap goes on.
    if (kit_.isTyping()) {
        kit_.completeReveal();
        return;
    }
    goNextTalk();
    // Hidden while the new line is typed; the reveal handler set in init shows it again.
    kit_.textMarkerVisible(false);
}

void TalkScene::endTalk() {
    if (ended_) return;
    ended_ = true;
    screenFlow().countAdPacing("TALK");
    DataManager& data = DataManager::getInstance();
    // Saved before the screen changes, whichever way it goes.
    data.saveProgress();
    // The offer needs all three: no talks left, movies left and a video ready. Otherwise the room
    // follows.
    if (data.getTalkCount() <= 0 && data.getMovieCount() > 0 && screenFlow().isVideoReady()) {
        screenFlow().talkToVideoOffer();
        return;
    }
    screenFlow().talkToRoom();
}

// Unlike endTalk, this goes to the room without looking at the video offer.
void TalkScene::goHome() {
    if (ended_) return;
    ended_ = true;
    screenFlow().countAdPacing("TALK");
    // Left half-way, the conversation is spent all the same.
    DataManager::getInstance().saveProgress();
    screenFlow().talkHomeToRoom();
}

void TalkScene::onExitTransitionDidStart() {
    kit_.stopBlinking();
    CustomAudioManager::getInstance().stop(audio_channels::kBgm);
    engine::EventDispatcher& events = engine::EventDispatcher::getInstance();
    events.removeCustomEventListeners(event_names::kMood);
    events.removeCustomEventListeners(event_names::kTalkCount);
    DataManager& data = DataManager::getInstance();
    if (data.getTutorialNum() == 0) {
        // A copy is edited and written back. Erasing the mark means the flag is raised here once
        // for it, not after each conversation.
        std::vector<std::string> review = data.getReviewPoint();
        const auto first = std::find(review.begin(), review.end(), kFirstTalkReview);
        if (first != review.end()) {
            data.setReviewFlg(true);
            review.erase(first);
            data.setReviewPoint(std::move(review));
        }
    }
    Layer::onExitTransitionDidStart();
}

void TalkScene::showMood() {
    if (moodLabel_) moodLabel_->setString(std::to_string(DataManager::getInstance().getMood()) + "%");
}

void TalkScene::showTalkCount() {
    if (talkCountLabel_) talkCountLabel_->setString(std::to_string(DataManager::getInstance().getTalkCount()));
}

// With no current line the background stays as it is.
void TalkScene::bgControl() {
    if (current_) kit_.bgControl(current_->getBackground());
}

void TalkScene::characterControl(Talk* line) {
    if (line) kit_.characterControl(line->getChara());
}

void TalkScene::voiceControl(Talk* line) {
    if (line) kit_.voiceControl(line->getVoice());
}
