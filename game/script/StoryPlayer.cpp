/*
 * Drives a script line by line from the cursor kept in DataManager, and hands the presentation to
 * the kit. initPlayer loads the script and prepares the screen, but the first text waits until the
 * scene's transition has finished. From then on taps, keys, the skip timer and taken choices all
 * lead to goNextStory, which shows a line, opens a popup or ends the script. The flags ended_ and
 * choiceTaken_ and the pointer popup_ decide which of these inputs still count. Subclasses fill in
 * the end test, the choice rules and the ending.
 */
#include "game/script/StoryPlayer.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/NodeLookup.h"
#include "game/script/ChoiceLine.h"
#include "game/script/ScriptConfig.h"
#include "game/state/DataManager.h"

namespace {
constexpr std::uint8_t kUnusableOpacity = 128;
// The timer has a name so that a tap or a new line can cancel the pending one.
constexpr std::string_view kSkipTimer = "SkipNextLine";
} // namespace

bool StoryPlayer::initPlayer(std::string file) {
    if (!Layer::init()) return false;
    kit_.build();
    file_ = std::move(file);
    DataManager& data = DataManager::getInstance();
    data.loadStory(file_);
    data.setStoryIndex(1);

    skipButton_ = engine::find<engine::Button>(getMainView(), "SkipBtn");
    if (skipButton_) {
        engine::addButtonFeedback(skipButton_, [this] { startSkipMode(); });
        skipButton_->setLocalZOrder(script_config::kButtonZOrder);
    }
    kit_.setRevealEndHandler([this] { kit_.showMarker(); });
    // The first line's background, figure and music are applied early, so they are in place before
    // the text starts. goNextStory applies them again, since the cursor has not moved.
    if (Story* first = data.getCurrentStory()) {
        bgControl(first);
        characterControl(first);
        bgmControl(first);
    }
    kit_.addTapArea([this] { touchNextStory(nullptr, engine::TouchEventType::Ended); });
    kit_.playMarker(script_config::kMarkerNext);
    listenToKeys();
    return true;
}

void StoryPlayer::listenToKeys() {
    listen(std::string(engine::key_commands::kAdvance), [this](const engine::CustomEvent&) {
        if (isRunning() && !popup_ && !isCoveredByOverlay()) touchNextStory(nullptr, engine::TouchEventType::Ended);
    });
    listen(std::string(engine::key_commands::kSkipPressed), [this](const engine::CustomEvent&) {
        if (!isRunning() || popup_ || isCoveredByOverlay()) return;
        // Skip mode disables the button, so further presses of the key are ignored until it is
        // restored.
        if (skipButton_ && skipButton_->isVisible() && skipButton_->isTouchEnabled()) startSkipMode();
    });
    listen(std::string(engine::key_commands::kSkipReleased), [this](const engine::CustomEvent&) {
        if (isRunning() && kit_.isSkipMode()) endSkipMode();
    });
}

void StoryPlayer::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    // A scene shown again after one pushed over it does not start over.
    if (started_) return;
    started_ = true;
    goNextStory();
}

void StoryPlayer::goNextStory() {
    if (ended_) return;
    DataManager& data = DataManager::getInstance();
    Story* line = data.getCurrentStory();
    if (line) noteLine(*line);
    // With the limit at 1000, the 1001st line is dropped and takes the same path as a missing
    // line. The count also bounds the recursion through openChoices when popup after popup cannot
    // be built.
    if (line && ++linesShown_ > script_config::kMaxLinesPerScript) {
        engine::logWarning("script " + file_ + ": no end after " + std::to_string(script_config::kMaxLinesPerScript) +
                           " lines (a loop?); it ends here");
        line = nullptr;
    }
    if (!line || isEndOfScript(*line)) {
        // Set before endScript, so that a goNextStory called from there returns at once.
        ended_ = true;
        kit_.setSkipMode(false);
        endScript();
        return;
    }
    bgControl(line);
    bgmControl(line);
    characterControl(line);
    stillControl(line);
    voiceControl(line);
    if (isChoiceName(line->getName())) {
        openChoices(*line);
        return;
    }
    showLine(*line);
}

void StoryPlayer::showLine(Story& line) {
    DataManager& data = DataManager::getInstance();
    // The cursor moves on before the text is revealed, so while a line is on screen
    // getCurrentStory already gives the following one. From index 7, a jump of 0 leads to 8 and a
    // jump of 20 to 20.
    data.setStoryIndex(line.getJump() >= 1 ? line.getJump() : data.getStoryIndex() + 1);
    kit_.showSpeaker(line.getName());
    const std::vector<std::string>& texts = line.getDescriptions();
    kit_.showText(texts.empty() ? std::string_view{} : std::string_view(texts.front()));
    if (kit_.isSkipMode()) skipLine();
}

void StoryPlayer::skipLine() {
    // Skipping does not wait for the letters (nor for the tap an empty or pausing line waits for):
    // the line shows whole for a moment, then the next one comes.
    kit_.completeReveal();
    unschedule(kSkipTimer);
    scheduleOnce(
        [this](float) {
            // The end of the script and a choice line clear the skip flag without cancelling the
            // timer, so the flag is tested again here.
            if (kit_.isSkipMode()) goNextStory();
        },
        script_config::kSkipLineSeconds, std::string(kSkipTimer));
}

void StoryPlayer::openChoices(const Story& line) {
    kit_.setSkipMode(false);
    kit_.playMarker(script_config::kMarkerNext);
    if (ChoicePopup* popup = createSelectBtns(choiceCount(line.getName()))) {
        addChild(popup);
        return;
    }
    // Nothing to choose from: go on as after an ordinary line.
    DataManager& data = DataManager::getInstance();
    // createSelectBtns returns null only when it has not moved the cursor, so one step leads to
    // the line right after the choice line.
    data.setStoryIndex(data.getStoryIndex() + 1);
    goNextStory();
}

ChoicePopup* StoryPlayer::createSelectBtns(int count) {
    restoreSkipButton();
    ChoicePopup* popup = ChoicePopup::create(kit_.getTraits().choicePopup);
    if (!popup) return nullptr;
    DataManager& data = DataManager::getInstance();
    int built = 0;
    for (int index = 1; index <= count; ++index) {
        Story* choice = data.getCurrentStory();
        engine::Button* button = popup->getButton(index);
        if (!choice || !button) {
            engine::logError("script " + file_ + ": choice line at " + std::to_string(data.getStoryIndex()) +
                             " announces " + std::to_string(count) + " choices; " + std::to_string(built) +
                             " could be built (" + (choice ? "the popup has no more buttons" : "no more lines") + ")");
            break;
        }
        if (engine::Text* label = popup->getLabel(index)) {
            const std::vector<std::string>& texts = choice->getDescriptions();
            label->setString(texts.empty() ? std::string() : texts.front());
        }
        const int lineId = choice->getId();
        const int jump = choice->getJump();
        // Id and jump are captured by value, because the cursor will have moved on by the time the
        // button is tapped.
        engine::addButtonFeedback(
            button, [this, lineId, jump] { takeChoice(lineId, jump); }, engine::ButtonFeedbackScale::Choice);
        prepareChoice(*popup, index, lineId);
        ++built;
        if (index < count) data.nextStory();
    }
    if (built == 0) return nullptr;
    popup->hideButtonsFrom(built + 1);
    popup_ = popup;
    choicesBuilt(*popup);
    return popup;
}

// The first tap wins: choiceTaken_ blocks other choices, taps and skipping while the popup fades
// out. The cursor is set at once, but the script goes on only after the fade.
void StoryPlayer::takeChoice(int lineId, int jump) {
    if (choiceTaken_ || !popup_) return;
    choiceTaken_ = true;
    DataManager::getInstance().setStoryIndex(choiceTarget(lineId, jump));
    popup_->lockButtons();
    popup_->fadeOutAndLeave([this, lineId] {
        choiceTaken_ = false;
        // Cleared before goNextStory, because the next line may open a popup of its own, and
        // clearing it later would lose that pointer.
        popup_ = nullptr;
        goNextStory();
        choiceTaken(lineId);
    });
}

void StoryPlayer::touchNextStory(engine::Widget*, engine::TouchEventType type) {
    if (type != engine::TouchEventType::Ended) return;
    // A tap leaves skip mode first, whatever else it does. It then either completes the letters
    // still coming or moves on, never both.
    endSkipMode();
    if (choiceTaken_ || ended_) return;
    if (kit_.isTyping()) {
        kit_.completeReveal();
        return;
    }
    goNextStory();
    kit_.textMarkerVisible(false);
}

// Setting ended_ makes later taps, timers and skip requests do nothing. endScript is not called,
// so nothing that belongs to a proper end happens.
bool StoryPlayer::stopScript() {
    if (ended_) return false;
    ended_ = true;
    endSkipMode();
    return true;
}

void StoryPlayer::startSkipMode() {
    if (kit_.isSkipMode() || ended_ || choiceTaken_) return;
    // Skip mode is on before the next line is shown, so a choice line met
    // at once turns it off again and leaves the skip button usable.
    kit_.setSkipMode(true);
    kit_.playMarker(script_config::kMarkerSkip);
    if (skipButton_) {
        skipButton_->setTouchEnabled(false);
        skipButton_->setOpacity(kUnusableOpacity);
    }
    // The line on screen is left at once, even half revealed, since the cursor already points past
    // it.
    goNextStory();
}

// This may be called when skip mode is off, as each finished tap does; it then just puts the
// button and marker in their normal state.
void StoryPlayer::endSkipMode() {
    kit_.setSkipMode(false);
    unschedule(kSkipTimer);
    restoreSkipButton();
    kit_.playMarker(script_config::kMarkerNext);
}

void StoryPlayer::restoreSkipButton() {
    if (!skipButton_) return;
    skipButton_->setTouchEnabled(true);
    skipButton_->setOpacity(255);
}

void StoryPlayer::bgControl(Story* line) {
    if (line) kit_.bgControl(line->getBackground());
}

void StoryPlayer::characterControl(Story* line) {
    if (line) kit_.characterControl(line->getChara());
}

void StoryPlayer::stillControl(Story* line) {
    if (line) kit_.stillControl(line->getStill());
}

void StoryPlayer::bgmControl(Story* line) {
    if (line) kit_.bgmControl(line->getBgm());
}

// Like the still, the voice is not applied by initPlayer, so the first line's voice starts only
// with goNextStory.
void StoryPlayer::voiceControl(Story* line) {
    if (line) kit_.voiceControl(line->getVoice());
}
