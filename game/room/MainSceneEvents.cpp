// MainScene: reactions to the game state's events, and the buttons.

#include <string>

#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Actions.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/NodeLookup.h"
#include "game/app/ScreenFlow.h"
#include "game/room/MainScene.h"
#include "game/room/RoomConfig.h"
#include "game/room/SdChara.h"
#include "game/state/DataManager.h"
#include "game/state/EventNames.h"

namespace {

namespace cfg = room_config;

/// The room's buttons keep the touch state their entry gave them (the tutorial and empty counters make them inert).
void attach(engine::Button* button, std::function<void()> action) {
    if (!button) return;
    // The flag is read before the feedback is added and written back after it, so whatever
    // addButtonFeedback does to the touch state is undone. A button that was inert stays inert
    // even though its action is now attached.
    const bool enabled = button->isTouchEnabled();
    engine::addButtonFeedback(button, std::move(action));
    button->setTouchEnabled(enabled);
}

} // namespace

// No handler looks at the event itself; those that need values read them from DataManager. A
// sender therefore has to store the new state before dispatching, as startFever does when it calls
// setMood(100) and then sends kMood.
void MainScene::registerListeners() {
    listen(std::string(event_names::kExp), [this](const engine::CustomEvent&) { showExp(); });
    listen(std::string(event_names::kMood), [this](const engine::CustomEvent&) { onMoodChanged(); });
    listen(std::string(event_names::kTalkCount), [this](const engine::CustomEvent&) { onTalkCountChanged(); });
    listen(std::string(event_names::kLevelUp), [this](const engine::CustomEvent&) { onLevelUp(); });
    listen(std::string(event_names::kJump), [this](const engine::CustomEvent&) {
        if (sdChara_) sdChara_->jump();
    });
    listen(std::string(event_names::kFever), [this](const engine::CustomEvent&) { prepareFever(1); });
    listen(std::string(event_names::kMovieFinish), [this](const engine::CustomEvent&) { onMovieFinished(); });
    listen(std::string(event_names::kMoodHighToMiddle), [this](const engine::CustomEvent&) { playMoodColor("e_g"); });
    listen(std::string(event_names::kMoodMiddleToLow), [this](const engine::CustomEvent&) { playMoodColor("g_b"); });
    listen(std::string(event_names::kComeBack), [this](const engine::CustomEvent&) {
        DataManager& data = DataManager::getInstance();
        // createItemComeBack stops at the number of free places, and the count is cleared whatever
        // was placed. With a count of 7 and 3 free places, at most 3 bubbles appear and the rest
        // are dropped. Without the reset the next kComeBack would use the same count again.
        createItemComeBack(data.getItemCount());
        data.setItemCount(0);
    });
}

void MainScene::showExp() {
    if (!expBar_) return;
    DataManager& data = DataManager::getInstance();
    // The bar takes a percentage, worked out in double so that the fraction survives: 30 of 120
    // gives 25.0, where an integer division would give 0.
    const int length = data.getDisplayMaxExp();
    // A bar of no length (a flow table without goals) reads as empty rather than dividing by zero.
    expBar_->setPercent(length > 0 ? static_cast<float>(static_cast<double>(data.getDisplayExp()) / length * 100.0)
                                   : 0.0f);
}

void MainScene::onMoodChanged() {
    const int mood = DataManager::getInstance().getMood();
    if (moodLabel_) moodLabel_->setString(std::to_string(mood) + "%");
    if (engine::Node* moodNode = engine::find(getMainView(), "Header/MoodNode")) {
        // One "increment" at a time: a timeline per change would pile up on the node for the room's life.
        if (moodLabelTimeline_) moodNode->stopAction(moodLabelTimeline_);
        moodLabelTimeline_ = engine::LayoutLoader::createTimeline(cfg::kMoodLabelLayout);
        moodNode->runAction(moodLabelTimeline_);
        moodLabelTimeline_->play("increment", false);
    }
    // This test is a range, not an equality, so a mood that jumps past 79 still clears the
    // particles. Later calls find no such child and do nothing.
    if (mood <= 79) {
        if (engine::Node* holder = engine::find(getMainView(), "HighTensionPos"))
            if (engine::Node* particles = holder->getChildByName("HighTension")) particles->removeFromParent(true);
    }
    // The face changes only when the mood lands exactly on 100, 79 or 39; at 78 or 60 the icon set
    // earlier stays. 79 and 39 are also the limits at which getItemInterval slows the bubbles
    // down.
    if (mood == 100) {
        setFaceIcon('h');
        if (faceTimeline_) faceTimeline_->play("move", false);
        playMoodColor("good");
    } else if (mood == 79) {
        setFaceIcon('m');
        if (faceTimeline_) faceTimeline_->play("move", false);
    } else if (mood == 39) {
        setFaceIcon('l');
        if (faceTimeline_) faceTimeline_->play("move", false);
    }
}

void MainScene::onTalkCountChanged() {
    const int count = DataManager::getInstance().getTalkCount();
    if (talkCountLabel_) talkCountLabel_->setString(std::to_string(count));
    // The button is only turned on here. A count of 0 changes just the label, and while a tutorial
    // step keeps the player in the room the button stays as it was, whatever the count.
    if (count >= 1 && talkBtn_ && !keepsPlayerInRoom()) {
        talkBtn_->setOpacity(255);
        talkBtn_->setTouchEnabled(true);
    }
}

void MainScene::onLevelUp() {
    // With a tutorial number of 0 the level-up leads out of the room; from 1 up the room stays and
    // gets the tutorial layer on top.
    if (DataManager::getInstance().getTutorialNum() < 1)
        screenFlow().roomToChapter();
    else
        screenFlow().addTutorialLayer(this);
}

void MainScene::onMovieFinished() {
    runAction(engine::Sequence::create({
        engine::Delay::create(0.5f),
        engine::CallFunction::create([this] {
            screenFlow().addMovieFinishPopup(this);
            // The recovery comes before the save so that the stored progress includes it, and the
            // label and button below read the state after both.
            DataManager::getInstance().recoverTalkCount();
            DataManager::getInstance().saveProgress();
            if (timeLabel_) timeLabel_->setString(std::string(cfg::kClockZero));
            if (movieCountLabel_)
                movieCountLabel_->setString(std::to_string(DataManager::getInstance().getMovieCount()));
            setVideoButtonByCount();
        }),
    }));
}

void MainScene::setVideoButtonByCount() {
    if (!movieBtn_) return;
    const int count = DataManager::getInstance().getMovieCount();
    // Opacity and touch follow the same limit, so the button never looks active while it ignores
    // taps: 0 dims and disables it, 1 or more restores both.
    movieBtn_->setOpacity(count < 1 ? cfg::kInertButtonOpacity : 255);
    movieBtn_->setTouchEnabled(count > 0);
}

void MainScene::playMoodColor(const std::string& name) {
    if (moodColorTimeline_) moodColorTimeline_->play(name, false);
}

void MainScene::playShareCount(int feverCount) {
    if (!shareTimeline_) return;
    // The animations loop, so a count outside 0 to 2 leaves the previous one running.
    if (feverCount == 0) shareTimeline_->play("count0", true);
    if (feverCount == 1) shareTimeline_->play("count1", true);
    if (feverCount == 2) shareTimeline_->play("count2", true);
}

// ---- Buttons -------------------------------------------------------------------

void MainScene::attachButtons() {
    // This has to run after the buttons have been given their touch state, because attach
    // preserves the state it finds. A button missing from the layout is skipped.
    attach(movieBtn_, [this] { onMovieButton(); });
    attach(albumBtn_, [this] { onAlbumButton(); });
    attach(talkBtn_, [this] { onTalkButton(); });
    attach(shareBtn_, [this] { onShareButton(); });
    attach(configBtn_, [this] { onConfigButton(); });
}

void MainScene::onMovieButton() { screenFlow().openVideoPopup(getMainView()); }
void MainScene::onAlbumButton() { screenFlow().roomToAlbum(); }

void MainScene::onTalkButton() {
    // The button stays off until the room is shown again (its entry turns it back on).
    if (screenFlow().pushTalk() && talkBtn_) talkBtn_->setTouchEnabled(false);
}

void MainScene::onShareButton() { screenFlow().openShareLayer(getMainView()); }
void MainScene::onConfigButton() { screenFlow().roomToSettings(); }
