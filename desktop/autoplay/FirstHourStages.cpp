// The first hour: the download, the opening chapter, the tutorial and the first login bonus.

#include "desktop/autoplay/StagePlays.h"

#include "desktop/autoplay/AutoplayBot.h"
#include "desktop/autoplay/StageSupport.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "game/download/DownloadScene.h"
#include "game/room/Item.h"
#include "game/room/LoginBonusLayer.h"
#include "game/room/MainScene.h"
#include "game/room/TutorialLayer.h"
#include "game/script/SpecialScene.h"
#include "game/script/StoryScene.h"
#include "game/state/DataManager.h"
#include "game/state/StateConfig.h"

namespace autoplay {

namespace {

constexpr const char* kOpeningChapter = "data/story/story_00.csv";
/// Game time the whole tutorial may take.
constexpr double kMostTutorialSeconds = 1800;
/// Real seconds the package update may take from the development server.
constexpr double kMostDownloadSeconds = 30.0;
/// Game time the popups over the login bonus may take to be answered (the second lap's notice has three pages).
constexpr double kMostSecondsOverTheBonus = 30.0;

} // namespace

std::string playDownload(AutoplayBot& bot) {
    bot.stepUntil(isUp<DownloadScene>, kSceneChangeSeconds);
    auto* scene = AutoplayBot::top<DownloadScene>();
    if (!scene) return "the game did not open on the download scene";
    engine::Layout* catcher = scene->getTapCatcher();
    // A failure the player must see (the update gave up) ends the wait at once.
    const auto settled = [&bot, catcher] { return catcher->isTouchEnabled() || !bot.getLastMessage().empty(); };
    if (!bot.waitOnWorkers(settled, kMostDownloadSeconds) || !catcher->isTouchEnabled()) {
        const std::string message = bot.getLastMessage();
        return "the package did not become current in " + std::to_string(static_cast<int>(kMostDownloadSeconds)) +
               " s" + (message.empty() ? std::string() : " (" + message + ")");
    }
    bot.tap(catcher);
    if (!bot.stepUntil([] { return isUp<StoryScene>() || isUp<MainScene>(); }, kSceneChangeSeconds))
        return "the tap on the finished download led nowhere";
    return {};
}

std::string playOpening(AutoplayBot& bot) {
    if (hasSeen(kOpeningChapter)) return {};
    auto* chapter = AutoplayBot::top<StoryScene>();
    if (!chapter) return "no story scene for the opening chapter";
    if (chapter->getScriptFile() != kOpeningChapter) return "the new game opened " + chapter->getScriptFile();
    std::string reason;
    if (!bot.playScript(reason)) return reason;
    if (!hasSeen(kOpeningChapter)) return std::string(kOpeningChapter) + " is not among the chapters seen";
    const std::string name = engine::KeyValueStore::getInstance().getStringForKey(state_config::kPlayerNameKey);
    if (name != AutoplayBot::kPlayerName) return "the player's name is '" + name + "'";
    if (!roomIsUp(bot)) return "the opening chapter did not lead to the room";
    return {};
}

namespace {

/// The tutorial layer on screen that is not leaving, depth first.
TutorialLayer* shownTutorial(engine::Node* node) {
    if (auto* layer = dynamic_cast<TutorialLayer*>(node); layer && !layer->isDismissing()) return layer;
    for (engine::Node* child : node->getChildren())
        if (TutorialLayer* layer = shownTutorial(child)) return layer;
    return nullptr;
}

/// Whether the layer's page takes a tap now (not in its first moment, nor while the player acts below).
bool takesTap(const TutorialLayer& layer) { return layer.getCatcher() && layer.getCatcher()->isTouchEnabled(); }

/// The tutorial layer on screen whose page takes a tap now.
TutorialLayer* waitingTutorial(engine::Node* node) {
    TutorialLayer* layer = shownTutorial(node);
    return layer && takesTap(*layer) ? layer : nullptr;
}

} // namespace

std::string playTutorial(AutoplayBot& bot) {
    std::string reason;
    // The player does what the steps ask: a tap where the step waits for one, the bubbles
    // when it points at the room, and the chapter a level-up of the tutorial starts.
    const bool done = bot.stepUntil(
        [&bot, &reason] {
            // Past its last step (13 = shown) the tutorial ends with the tap that closes that step.
            if (data().getTutorialNum() == 0 && isUp<MainScene>()) return true;
            if (AutoplayBot::top<StoryPlayer>() && !engine::Director::getInstance().isInTransition()) {
                // The page over the chapter's choices is read first, once it takes a tap.
                if (TutorialLayer* layer = shownTutorial(AutoplayBot::top<StoryPlayer>())) {
                    if (takesTap(*layer)) bot.tap(layer->getCatcher());
                    return false;
                }
                if (!bot.playScript(reason)) return true;
                return false;
            }
            auto* room = AutoplayBot::top<MainScene>();
            if (!room || engine::Director::getInstance().isInTransition()) return false;
            if (TutorialLayer* layer = waitingTutorial(room)) {
                bot.tap(layer->getCatcher());
            } else if (Item* item = tappableItem(*room)) {
                bot.tap(item);
            }
            return false;
        },
        kMostTutorialSeconds);
    if (!reason.empty()) return reason;
    if (!done)
        return "the tutorial stayed at step " + std::to_string(data().getTutorialNum()) + " (" + onScreen() + ")";
    if (engine::KeyValueStore::getInstance().getIntegerForKey(state_config::kTutorialKey, 1) != 0)
        return "the finished tutorial is not stored as done";
    return {};
}

namespace {

/// Answers the popups over `bonus` (the second lap's notice, a review request) until it is on top; false when
/// one stays.
bool answerPopupsOver(AutoplayBot& bot, LoginBonusLayer* bonus) {
    return bot.stepUntil(
        [&bot, bonus] {
            auto* room = AutoplayBot::top<MainScene>();
            if (!room || topPopup(room) == bonus) return true;
            answerPopup(bot, *room);
            return false;
        },
        kMostSecondsOverTheBonus);
}

} // namespace

std::string takeLoginBonus(AutoplayBot& bot) {
    // Into a chapter in progress there is no login; the room after it logs in (and the level-ups take its bonus).
    if (!bot.stepUntil([] { return isUp<MainScene>() || isUp<StoryPlayer>(); }, kSceneChangeSeconds))
        return "neither a room nor a chapter after the start (" + onScreen() + ")";
    if (!isUp<MainScene>()) return {};
    // The login goes out as the room's entry ends; its reply (the bot waits for it) brings the bonus.
    const auto bonusShown = []() -> LoginBonusLayer* {
        auto* room = AutoplayBot::top<MainScene>();
        return room ? dynamic_cast<LoginBonusLayer*>(openPopup(room)) : nullptr;
    };
    bot.stepUntil([&bonusShown] { return bonusShown() != nullptr; }, 1.0);
    LoginBonusLayer* bonus = bonusShown();
    // A later login on the same day brings no bonus.
    if (!bonus) return {};
    if (!bot.stepUntil([bonus] { return bonus->getDayButton() && bonus->getDayButton()->isTouchEnabled(); }, 10.0))
        return "the login bonus's button never woke";
    if (!answerPopupsOver(bot, bonus)) return "a popup over the login bonus stayed (" + onScreen() + ")";
    const int feverBefore = data().getFeverTime();
    bot.tap(bonus->getDayButton());
    const bool answered = bot.stepUntil(
        [feverBefore] { return isUp<SpecialScene>() || data().getFeverTime() != feverBefore; }, kSceneChangeSeconds);
    if (!answered) return "the login bonus's button led to neither its voice scene nor a fever";
    if (auto* voice = AutoplayBot::top<SpecialScene>()) {
        const std::string file = voice->getScriptFile();
        std::string reason;
        if (!bot.playScript(reason)) return reason;
        if (!hasSeen(file)) return "the day's voice scene " + file + " is not among the scenes seen";
    }
    if (!roomIsUp(bot)) return "no room after the login bonus";
    return {};
}

} // namespace autoplay
