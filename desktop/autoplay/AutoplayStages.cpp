#include "desktop/autoplay/AutoplayStages.h"

#include <algorithm>
#include <optional>

#include "desktop/autoplay/AutoplayBot.h"
#include "engine/base/Clock.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scene/Director.h"
#include "engine/ui/ModalLayer.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"
#include "game/album/AlbumConfig.h"
#include "game/album/AlbumScene.h"
#include "game/album/CharaPopupLayer.h"
#include "game/album/ConfigScene.h"
#include "game/album/MovieFinishPopupLayer.h"
#include "game/album/MoviePopupLayer.h"
#include "game/album/ReviewPopupLayer.h"
#include "game/album/StoryPopupLayer.h"
#include "game/download/DownloadScene.h"
#include "game/room/Item.h"
#include "game/room/LoginBonusLayer.h"
#include "game/room/MainScene.h"
#include "game/room/SecondRoundLayer.h"
#include "game/room/TutorialLayer.h"
#include "game/script/MovieRecommendScene.h"
#include "game/script/SpecialScene.h"
#include "game/script/StoryScene.h"
#include "game/script/TalkScene.h"
#include "game/share/ShareLayer.h"
#include "game/state/DataManager.h"
#include "game/state/StateConfig.h"

namespace autoplay {
namespace {

constexpr const char* kOpeningChapter = "data/story/story_00.csv";
/// Game time the bot taps bubbles before a level-up counts as never coming.
constexpr double kMostSecondsPerLevelUp = 12 * 3600;
/// Seconds for a scene change (2.0 s fade) and some slack.
constexpr double kSceneChangeSeconds = 5.0;
/// The name the settings stage gives the player.
constexpr const char* kSettingsName = "オートプレイ";
/// The middle of the design area: where a tap on "anywhere" goes.
constexpr engine::Vec2 kScreenMiddle{375, 700};
/// Wheel notches the bot turns to bring a list cell into view.
constexpr int kMostWheelNotches = 40;
/// Game time the whole tutorial may take.
constexpr double kMostTutorialSeconds = 1800;
/// Real seconds the package update may take from the development server.
constexpr double kMostDownloadSeconds = 30.0;
/// Game time a rewarded video may take, from the tap on "watch" to the room's thanks.
constexpr double kMostVideoSeconds = 60.0;
/// The pages of the second lap's notice, and the game time the bot may take to turn them.
constexpr int kSecondRoundPages = 3;
constexpr double kMostNoticeSeconds = 30.0;
/// Days of logins in a row the week stage plays.
constexpr int kWeekDays = 7;
constexpr int kSecondsPerDay = 24 * 60 * 60;
/// A night away: the player comes back the next day at the same hour.
constexpr int kNightAwaySeconds = kSecondsPerDay;
/// Time away between two personalities: long enough to refill the one conversation made.
constexpr int kAwaySeconds = state_config::kTalkRecoverySeconds;

DataManager& data() { return DataManager::getInstance(); }

bool hasSeen(const std::string& chapter) {
    return std::find(data().doneStory.begin(), data().doneStory.end(), chapter) != data().doneStory.end();
}

/// The popup over the room, depth first; one on its way out still takes every touch.
engine::ModalLayer* openPopup(engine::Node* node) {
    if (auto* popup = dynamic_cast<engine::ModalLayer*>(node)) return popup;
    for (engine::Node* child : node->getChildren())
        if (engine::ModalLayer* popup = openPopup(child)) return popup;
    return nullptr;
}

/// What is on screen, for failure reasons: the types of the running scene's children, top first.
std::string onScreen() {
    engine::Scene* running = engine::Director::getInstance().getRunningScene();
    if (!running) return "no scene";
    std::string names;
    for (engine::Node* child : running->getChildren())
        names += (names.empty() ? "" : ", ") + std::string(child->getTypeName());
    for (engine::Node* child : running->getChildren())
        if (engine::ModalLayer* popup = openPopup(child)) names += "; popup " + std::string(popup->getTypeName());
    return "on screen: " + names;
}

/// Whether a `T` is on top with its scene change over (taps reach it only then).
template <class T> bool isUp() {
    return AutoplayBot::top<T>() != nullptr && !engine::Director::getInstance().isInTransition();
}

bool roomIsUp(AutoplayBot& bot) { return bot.stepUntil(isUp<MainScene>, kSceneChangeSeconds); }

/// The first bubble of the room that takes a tap now, depth first.
Item* tappableItem(engine::Node* node) {
    if (auto* item = dynamic_cast<Item*>(node); item && item->acceptsTap() && item->isVisible()) return item;
    for (engine::Node* child : node->getChildren())
        if (Item* item = tappableItem(child)) return item;
    return nullptr;
}

/// Answers a popup the room put up: turns the second lap's notice, takes the login
/// bonus, closes the review request by "Later" (which keeps the game in the room);
/// false when there is none.
bool answerPopup(AutoplayBot& bot, MainScene& room) {
    engine::ModalLayer* popup = openPopup(&room);
    if (!popup) return false;
    if (popup->isDismissing()) return true;
    if (dynamic_cast<SecondRoundLayer*>(popup)) {
        // The second lap's notice: a tap anywhere turns its page.
        bot.tapAt(kScreenMiddle);
        return true;
    }
    if (auto* bonus = dynamic_cast<LoginBonusLayer*>(popup)) {
        // Its button wakes once the strip has scrolled to today.
        if (bonus->getDayButton() && bonus->getDayButton()->isTouchEnabled()) bot.tap(bonus->getDayButton());
        return true;
    }
    // The room's popups keep their way out (the review request's "Later") in "Popup/CloseBtn".
    bot.tap(engine::find(popup->getMainView(), "Popup/CloseBtn"));
    return true;
}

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

/// The tutorial layer on screen whose catcher takes a tap now, depth first.
TutorialLayer* waitingTutorial(engine::Node* node) {
    if (auto* layer = dynamic_cast<TutorialLayer*>(node);
        layer && !layer->isDismissing() && layer->getCatcher() && layer->getCatcher()->isTouchEnabled())
        return layer;
    for (engine::Node* child : node->getChildren())
        if (TutorialLayer* layer = waitingTutorial(child)) return layer;
    return nullptr;
}

std::string playTutorial(AutoplayBot& bot) {
    std::string reason;
    // The player does what the steps ask: a tap where the step waits for one, the bubbles
    // when it points at the room, and the chapter a level-up of the tutorial starts.
    const bool done = bot.stepUntil(
        [&bot, &reason] {
            // Past its last step (13 = shown) the tutorial ends with the tap that closes that step.
            if (data().getTutorialNum() == 0 && isUp<MainScene>()) return true;
            if (AutoplayBot::top<StoryPlayer>() && !engine::Director::getInstance().isInTransition()) {
                if (TutorialLayer* layer = waitingTutorial(AutoplayBot::top<StoryPlayer>())) {
                    bot.tap(layer->getCatcher());
                    return false;
                }
                if (!bot.playScript(reason)) return true;
                return false;
            }
            auto* room = AutoplayBot::top<MainScene>();
            if (!room || engine::Director::getInstance().isInTransition()) return false;
            if (TutorialLayer* layer = waitingTutorial(room)) {
                bot.tap(layer->getCatcher());
            } else if (Item* item = tappableItem(room)) {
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

std::string levelUp(AutoplayBot& bot) {
    const int before = data().getCurrentFlow();
    // A chapter interrupted by the last run plays first.
    const bool reached = bot.stepUntil(
        [&bot] {
            if (AutoplayBot::top<StoryScene>()) return true;
            if (AutoplayBot::top<SpecialScene>()) {
                // The login bonus's voice scene: played through, it leads back to a room.
                std::string ignored;
                bot.playScript(ignored);
                return false;
            }
            auto* room = AutoplayBot::top<MainScene>();
            if (room && !answerPopup(bot, *room))
                if (Item* item = tappableItem(room)) bot.tap(item);
            return false;
        },
        kMostSecondsPerLevelUp);
    if (!reached)
        return "no level-up after " + std::to_string(static_cast<int>(kMostSecondsPerLevelUp)) + " s of taps (" +
               onScreen() + ", experience " + std::to_string(data().getExp()) + ")";
    if (data().getCurrentFlow() == before && !data().getInStory())
        return "a chapter started but flow " + std::to_string(before) + " stayed current";
    return {};
}

/// The second lap's notice over the room a lap's last chapter led to: paged through to its end.
std::string readSecondRoundNotice(AutoplayBot& bot) {
    const auto notice = []() -> SecondRoundLayer* {
        auto* room = AutoplayBot::top<MainScene>();
        return room ? dynamic_cast<SecondRoundLayer*>(openPopup(room)) : nullptr;
    };
    if (!bot.stepUntil([&notice] { return notice() != nullptr; }, 1.0))
        return "the second lap began without its notice (" + onScreen() + ")";
    int lastPage = 0;
    const bool read = bot.stepUntil(
        [&bot, &notice, &lastPage] {
            SecondRoundLayer* layer = notice();
            if (!layer) return true;
            lastPage = std::max(lastPage, layer->getPage());
            if (!layer->isDismissing()) bot.tapAt(kScreenMiddle);
            return false;
        },
        kMostNoticeSeconds);
    if (!read) return "the second lap's notice stayed at page " + std::to_string(lastPage);
    if (lastPage != kSecondRoundPages)
        return "the second lap's notice left after page " + std::to_string(lastPage) + " of " +
               std::to_string(kSecondRoundPages);
    return {};
}

std::string playChapter(AutoplayBot& bot) {
    auto* chapter = AutoplayBot::top<StoryScene>();
    if (!chapter) return "no chapter after the level-up";
    const std::string file = chapter->getScriptFile();
    const int flow = data().getCurrentFlow();
    const int lap = data().getLapCount();
    std::string reason;
    if (!bot.playScript(reason)) return reason;
    if (!roomIsUp(bot)) return file + " did not lead back to the room";
    if (!hasSeen(file)) return file + " is not among the chapters seen";
    if (data().getInStory()) return "still marked as in a story after " + file;
    if (data().getCurrentFlow() < flow && data().getLapCount() == lap)
        return "flow went back from " + std::to_string(flow) + " to " + std::to_string(data().getCurrentFlow());
    if (data().getLapCount() == 2 && lap == 1) return readSecondRoundNotice(bot);
    return {};
}

std::string talk(AutoplayBot& bot) {
    bot.stepUntil(
        [&bot] {
            auto* current = AutoplayBot::top<MainScene>();
            return current && !answerPopup(bot, *current);
        },
        kSceneChangeSeconds);
    auto* room = AutoplayBot::top<MainScene>();
    if (!room) return "no room to talk from";
    const int talksBefore = data().getTalkCount();
    if (talksBefore == 0) return "no conversation left";
    bot.tap(engine::find(room->getMainView(), "Footer/TalkBtn"));
    if (!bot.stepUntil(isUp<TalkScene>, kSceneChangeSeconds))
        return "the talk button opened no conversation (" + onScreen() + ")";
    std::string reason;
    if (!bot.playScript(reason)) return reason;
    if (!roomIsUp(bot)) return "the conversation did not return to the room";
    if (AutoplayBot::top<MainScene>() != room) return "the conversation came back to another room";
    if (data().getTalkCount() != talksBefore - 1)
        return "talk count " + std::to_string(data().getTalkCount()) + " after " + std::to_string(talksBefore);
    return {};
}

std::string awayAndBack(AutoplayBot& bot) {
    bot.leaveAndComeBack(kAwaySeconds);
    if (!roomIsUp(bot)) return "no room after coming back";
    if (data().getTalkCount() != data().getMaxTalkCount())
        return "conversations not refilled after " + std::to_string(kAwaySeconds) + " s away (" +
               std::to_string(data().getTalkCount()) + ")";
    if (data().getFullNode().empty()) return "no bubble owed for the time away";
    return {};
}

/// A footer button of the room, tapped in its upper quarter: the host's bottom banner covers the
/// rest of it on the desktop (as a phone's banner view would), and a player taps what is visible.
void tapFooterButton(AutoplayBot& bot, MainScene& room, std::string_view path) {
    engine::Node* button = engine::find(room.getMainView(), path);
    if (!button) return;
    const engine::Size size = button->getContentSize();
    bot.tapAt(button->convertToWorldSpace(engine::Vec2{size.width / 2, size.height * 0.75f}));
}

/// Whether the room's footer is shown: a fever hides it (and the side buttons) until it ends.
bool buttonsShown(MainScene& room) {
    engine::Node* footer = engine::find(room.getMainView(), "Footer");
    return footer && footer->isVisible();
}

/// The room up with no popup over it (popups answered on the way) and its buttons shown
/// (a running fever waited out); null when there is none.
MainScene* quietRoom(AutoplayBot& bot) {
    bot.stepUntil(
        [&bot] {
            auto* room = isUp<MainScene>() ? AutoplayBot::top<MainScene>() : nullptr;
            return room && !answerPopup(bot, *room) && buttonsShown(*room);
        },
        kSceneChangeSeconds + state_config::kFeverSeconds);
    return isUp<MainScene>() ? AutoplayBot::top<MainScene>() : nullptr;
}

/// Turns the mouse wheel over `list` until `cell`'s centre lies inside it, as a player scrolls to it.
bool scrollIntoView(AutoplayBot& bot, engine::ScrollView& list, const engine::Node& cell) {
    for (int notch = 0; notch < kMostWheelNotches; ++notch) {
        const engine::Size size = list.getContentSize();
        const float bottom = list.convertToWorldSpace(engine::Vec2{0, 0}).y;
        const float top = list.convertToWorldSpace(engine::Vec2{0, size.height}).y;
        const engine::Size cellSize = cell.getContentSize();
        const float centre = cell.convertToWorldSpace(engine::Vec2{cellSize.width / 2, cellSize.height / 2}).y;
        if (centre > bottom && centre < top) return true;
        // Below the list: the content moves up, as a wheel turned towards the player does.
        list.scrollByWheel(engine::Vec2{0, centre <= bottom ? -1.0f : 1.0f});
        bot.stepUntil([&list] { return !list.isMoving(); }, 2.0);
    }
    return false;
}

/// The chapter the album replays: the first seen one with choices taken (so the replay's
/// choices are the ones taken before), else the first seen one; none when nothing was seen.
const StoryList* chapterToReplay() {
    const StoryList* seen = nullptr;
    for (const StoryList& chapter : data().storyLists) {
        if (!hasSeen(chapter.getFileName())) continue;
        const auto history = data().selectHistory.find(chapter.getFileName());
        if (history != data().selectHistory.end() && !history->second.empty()) return &chapter;
        if (!seen) seen = &chapter;
    }
    return seen;
}

/// The chapter list's row of `chapter` (the first row is the promotion banner); null when it has none.
engine::Widget* chapterRow(AlbumScene& album, const StoryList& chapter) {
    engine::Node* list = engine::find(album.getScrollView(), std::string(album_config::kGridName));
    if (!list) return nullptr;
    for (engine::Node* row : list->getChildren()) {
        auto* number = dynamic_cast<engine::Text*>(row->findNode("ChapterLabel"));
        if (number && number->getString() == chapter.getNo()) return dynamic_cast<engine::Widget*>(row);
    }
    return nullptr;
}

/// From the chapter tab: a seen chapter's row, "yes" in its popup, the replay pushed over the
/// album and played with only the choices taken before, back in the same album.
std::string replayChapter(AutoplayBot& bot, AlbumScene& album) {
    const StoryList* chapter = chapterToReplay();
    if (!chapter) return "the chapter tab lists no chapter seen";
    const std::string file = chapter->getFileName();
    engine::Widget* row = chapterRow(album, *chapter);
    if (!row || !row->isTouchEnabled()) return "the seen chapter " + file + " has no row that takes a touch";
    if (!scrollIntoView(bot, *album.getScrollView(), *row))
        return "the row of " + file + " cannot be scrolled into view";
    const std::vector<int> history = data().selectHistory[file];
    const std::size_t seenBefore = data().doneStory.size();
    const int flow = data().getCurrentFlow();
    const int exp = data().getExp();
    bot.tap(row);
    const auto popup = [&album]() -> StoryPopupLayer* {
        for (engine::Node* child : album.getChildren())
            if (auto* found = dynamic_cast<StoryPopupLayer*>(child)) return found;
        return nullptr;
    };
    if (!bot.stepUntil([&popup] { return popup() != nullptr; }, 2.0))
        return "the row of " + file + " opened no replay popup";
    bot.stepSeconds(1.0);
    bot.tap(popup()->getPositiveButton());
    if (!bot.stepUntil(isUp<SpecialScene>, kSceneChangeSeconds))
        return "the replay popup of " + file + " played nothing (" + onScreen() + ")";
    if (AutoplayBot::top<SpecialScene>()->getScriptFile() != file)
        return "the replay of " + file + " played " + AutoplayBot::top<SpecialScene>()->getScriptFile();
    std::string reason;
    if (!bot.playScript(reason)) return "the replay of " + file + ": " + reason;
    if (!bot.stepUntil(isUp<AlbumScene>, kSceneChangeSeconds) || AutoplayBot::top<AlbumScene>() != &album)
        return "the replay of " + file + " did not come back to the album (" + onScreen() + ")";
    if (popup()) return "the replay popup stayed over the album";
    if (data().doneStory.size() != seenBefore) return "the replay of a seen chapter changed the chapters seen";
    if (data().selectHistory[file] != history) return "the replay of " + file + " changed its choice history";
    if (data().getCurrentFlow() != flow || data().getExp() != exp || data().getInStory())
        return "the replay of " + file + " moved the story on";
    return {};
}

std::string visitAlbum(AutoplayBot& bot) {
    MainScene* room = quietRoom(bot);
    if (!room) return "no room to open the album from";
    tapFooterButton(bot, *room, "Footer/AlbumBtn");
    if (!bot.stepUntil(isUp<AlbumScene>, kSceneChangeSeconds))
        return "the album button opened no album (" + onScreen() + ")";
    auto* album = AutoplayBot::top<AlbumScene>();
    engine::Node* grid = engine::find(album->getScrollView(), std::string(album_config::kGridName));
    if (!grid) return "the album shows no personality grid";
    // The grid's first two cells are the promotion link and the free-talk voice; the personalities follow.
    std::size_t opened = 0;
    const std::vector<engine::Node*> cells(
        grid->getChildren().begin() + std::min<std::size_t>(2, grid->getChildrenCount()), grid->getChildren().end());
    for (engine::Node* cell : cells) {
        auto* button = dynamic_cast<engine::Widget*>(cell);
        if (!button || !button->isTouchEnabled()) continue;
        if (!scrollIntoView(bot, *album->getScrollView(), *button))
            return "personality cell " + std::to_string(opened + 1) + " cannot be scrolled into view";
        bot.tap(button);
        const auto popup = [album] {
            return dynamic_cast<CharaPopupLayer*>(album->getMainView()->getChildByName(album_config::kCharaPopupName));
        };
        if (!bot.stepUntil([&popup] { return popup() != nullptr; }, 2.0))
            return "personality cell " + std::to_string(opened + 1) + " opened no character popup";
        bot.stepSeconds(1.0);
        bot.tap(engine::find(popup()->getMainView(), "CloseBtn"));
        if (!bot.stepUntil([&popup] { return popup() == nullptr; }, kSceneChangeSeconds))
            return "the character popup did not close";
        ++opened;
    }
    if (opened != data().doneChara.size())
        return std::to_string(opened) + " personalities open in the album, " + std::to_string(data().doneChara.size()) +
               " completed";
    bot.tap(engine::find(album->getMainView(), "TabNode/Tab2"));
    bot.stepSeconds(0.5);
    if (album->getSelectedTab() != "Tab2") return "the chapter tab did not open";
    if (std::string failure = replayChapter(bot, *album); !failure.empty()) return failure;
    bot.tap(engine::find(album->getMainView(), "BackBtn"));
    if (!roomIsUp(bot)) return "the album's back button did not lead to the room";
    return {};
}

/// Taps the side of a settings switch that takes a touch; returns the value it sets, none when neither does.
std::optional<bool> flipSwitch(AutoplayBot& bot, engine::Node* view, const std::string& row) {
    for (const char* side : {"OnBtn", "OffBtn"}) {
        auto* button = engine::find<engine::Button>(view, row + "/" + side);
        if (!button || !button->isTouchEnabled()) continue;
        bot.tap(button);
        bot.step(1);
        return std::string(side) == "OnBtn";
    }
    return std::nullopt;
}

std::string visitSettings(AutoplayBot& bot) {
    MainScene* room = quietRoom(bot);
    if (!room) return "no room to open the settings from";
    bot.tap(engine::find(room->getMainView(), "Right/ConfigBtn"));
    if (!bot.stepUntil(isUp<ConfigScene>, kSceneChangeSeconds))
        return "the settings button opened no settings (" + onScreen() + ")";
    auto* settings = AutoplayBot::top<ConfigScene>();
    engine::Node* view = settings->getMainView();
    if (engine::EditBox* field = settings->getNameEditBox()) {
        field->setText("");
        field->beginEditing();
        field->insertText(kSettingsName);
        field->endEditing();
    }
    bot.tap(engine::find(view, "Name/NameChangeBtn"));
    bot.step(1);
    const std::string name = engine::KeyValueStore::getInstance().getStringForKey(state_config::kPlayerNameKey);
    if (name != kSettingsName) return "the new name is stored as '" + name + "'";
    // Every switch flipped and flipped back, each value read back from the game state.
    const std::pair<const char*, const char*> switches[] = {
        {"Sound", "Voice"}, {"Sound", "Bgm"}, {"Sound", "Se"}, {"Push", "Talk"}, {"Push", "Movie"}};
    for (const auto& [group, channel] : switches) {
        const std::string row = std::string(group) + "/" + channel;
        const auto stored = [group = std::string(group), channel = std::string(channel)] {
            return group == "Sound" ? data().getSoundConfig(channel) : data().getPushConfig(channel);
        };
        for (int flip = 0; flip < 2; ++flip) {
            const std::optional<bool> set = flipSwitch(bot, view, row);
            if (!set) return row + " takes no touch on either side";
            if (stored() != *set) return row + " shows " + (*set ? "on" : "off") + " but the game keeps the other";
        }
    }
    bot.tap(engine::find(view, "BackBtn"));
    if (!roomIsUp(bot)) return "the settings' back button did not lead to the room";
    return {};
}

std::string postToTwitter(AutoplayBot& bot) {
    MainScene* room = quietRoom(bot);
    if (!room) return "no room to share from";
    const int feversLeft = data().getFeverCnt();
    if (feversLeft <= 0) return {};
    bot.tap(engine::find(room->getMainView(), "Right/ShareBtn"));
    const auto shareLayer = [] {
        auto* current = AutoplayBot::top<MainScene>();
        return current ? dynamic_cast<ShareLayer*>(openPopup(current)) : nullptr;
    };
    if (!bot.stepUntil([&shareLayer] { return shareLayer() != nullptr; }, kSceneChangeSeconds))
        return "the share button opened no share layer (" + onScreen() + ")";
    bot.stepSeconds(1.0);
    // The desktop host answers the post as the run's --share-answer says (posted for autoplay).
    bot.tap(engine::find(shareLayer()->getMainView(), "Bg/TwBtn"));
    if (!bot.stepUntil([&shareLayer] { return shareLayer() == nullptr; }, kSceneChangeSeconds))
        return "the posted share left its layer open";
    // The fever starts once the post's answer has come back from the host.
    bot.stepUntil([feversLeft] { return data().getFeverCnt() != feversLeft; }, kSceneChangeSeconds);
    if (data().getFeverCnt() != feversLeft - 1)
        return "a posted share started no fever (" + std::to_string(data().getFeverCnt()) + " left of " +
               std::to_string(feversLeft) + ")";
    return {};
}

std::string shareToTwitter(AutoplayBot& bot) {
    bot.setDrawing(true);
    std::string failure = postToTwitter(bot);
    bot.setDrawing(false);
    return failure;
}

/// The popup named `name` over the room's main view, as a `T`; null when there is none.
template <class T> T* roomPopup(MainScene& room, const char* name) {
    return room.getMainView() ? dynamic_cast<T*>(room.getMainView()->getChildByName(name)) : nullptr;
}

std::string watchVideo(AutoplayBot& bot) {
    // A conversation first (once the share's fever is over), so the reward has conversations to refill.
    if (!quietRoom(bot)) return "no room to talk from before the video";
    if (std::string failure = talk(bot); !failure.empty()) return failure;
    MainScene* room = quietRoom(bot);
    if (!room) return "no room to watch a video from";
    const int talksBefore = data().getTalkCount();
    const int moviesBefore = data().getMovieCount();
    if (talksBefore == data().getMaxTalkCount()) return "the conversation left the count full";
    tapFooterButton(bot, *room, "Footer/MovieBtn");
    const auto offer = [room] { return roomPopup<MoviePopupLayer>(*room, "MoviePopup"); };
    if (!bot.stepUntil([&offer] { return offer() != nullptr; }, 2.0))
        return "the video button opened no video popup (" + onScreen() + ")";
    bot.stepSeconds(1.0);
    bot.tap(offer()->getPositiveButton());
    // The desktop host plays the video to its end (the run's scripted answer) and reports it watched;
    // the room thanks the player half a second later.
    const auto thanks = [room]() -> MovieFinishPopupLayer* {
        for (engine::Node* child : room->getChildren())
            if (auto* popup = dynamic_cast<MovieFinishPopupLayer*>(child)) return popup;
        return nullptr;
    };
    if (!bot.stepUntil([&thanks] { return thanks() != nullptr; }, kMostVideoSeconds))
        return "no thanks for a watched video after " + std::to_string(static_cast<int>(kMostVideoSeconds)) + " s (" +
               onScreen() + ")";
    if (offer()) return "the video popup stayed open";
    if (data().getTalkCount() != data().getMaxTalkCount())
        return "a watched video left " + std::to_string(data().getTalkCount()) + " conversations of " +
               std::to_string(data().getMaxTalkCount());
    if (data().getMovieCount() != moviesBefore - 1)
        return "videos left " + std::to_string(data().getMovieCount()) + " after " + std::to_string(moviesBefore);
    bot.stepSeconds(1.0);
    bot.tap(engine::find(thanks()->getMainView(), "Bg/PositiveBtn"));
    if (!bot.stepUntil([&thanks] { return thanks() == nullptr; }, kSceneChangeSeconds))
        return "the thanks for the video did not close";
    return {};
}

/// The room's thanks for a watched video, over the room; null when there is none.
MovieFinishPopupLayer* videoThanks(MainScene& room) {
    for (engine::Node* child : room.getChildren())
        if (auto* popup = dynamic_cast<MovieFinishPopupLayer*>(child)) return popup;
    return nullptr;
}

std::string watchOfferedVideo(AutoplayBot& bot) {
    // Every conversation of the count used up: the end of the last one offers a video.
    while (data().getTalkCount() > 1)
        if (std::string failure = talk(bot); !failure.empty()) return failure;
    MainScene* room = quietRoom(bot);
    if (!room) return "no room for the last conversation";
    const int moviesBefore = data().getMovieCount();
    bot.tap(engine::find(room->getMainView(), "Footer/TalkBtn"));
    if (!bot.stepUntil(isUp<TalkScene>, kSceneChangeSeconds))
        return "the talk button opened no conversation (" + onScreen() + ")";
    std::string reason;
    if (!bot.playScript(reason)) return reason;
    if (!bot.stepUntil(isUp<MovieRecommendScene>, kSceneChangeSeconds))
        return "the last conversation offered no video (" + onScreen() + ")";
    auto* offer = AutoplayBot::top<MovieRecommendScene>();
    // The hero's few lines, tapped through, end with the offer.
    if (!bot.stepUntil(
            [&bot, offer] {
                if (offer->getPopup()) return true;
                bot.tapAt(kScreenMiddle);
                return false;
            },
            kMostVideoSeconds))
        return "the video offer's lines never ended in its popup";
    bot.stepSeconds(1.0);
    bot.tap(engine::find(offer->getPopup()->getPanel(), "PositiveBtn"));
    // A new room starts the video once it is shown; the desktop host plays it to its end.
    if (!bot.stepUntil(
            [] {
                auto* current = isUp<MainScene>() ? AutoplayBot::top<MainScene>() : nullptr;
                return current && videoThanks(*current);
            },
            kSceneChangeSeconds + kMostVideoSeconds))
        return "the accepted offer led to no watched video (" + onScreen() + ")";
    room = AutoplayBot::top<MainScene>();
    if (data().needShowVideoRewardedAfterBackToMainSceneFromMovieRecommendScene())
        return "the room that played the offered video still holds the request";
    if (data().getTalkCount() != data().getMaxTalkCount())
        return "the offered video left " + std::to_string(data().getTalkCount()) + " conversations";
    if (data().getMovieCount() != moviesBefore - 1)
        return "videos left " + std::to_string(data().getMovieCount()) + " after " + std::to_string(moviesBefore);
    bot.stepSeconds(1.0);
    bot.tap(engine::find(videoThanks(*room)->getMainView(), "Bg/PositiveBtn"));
    if (!bot.stepUntil([room] { return videoThanks(*room) == nullptr; }, kSceneChangeSeconds))
        return "the thanks for the offered video did not close";
    return {};
}

/// The login day the bonus shows for today ("DAY n" in the strip's today cell); 0 when unreadable.
int shownLoginDay(LoginBonusLayer& bonus) {
    auto* label = engine::find<engine::Text>(bonus.getMainView(), "Container/ScrollNode/Cell4/Container/DayLabel");
    const std::string text = label ? label->getString() : std::string();
    return text.rfind("DAY ", 0) == 0 ? std::atoi(text.c_str() + 4) : 0;
}

bool hasReviewPoint(const std::string& point) {
    const std::vector<std::string>& points = data().getReviewPoint();
    return std::find(points.begin(), points.end(), point) != points.end();
}

/// Closes a review request over the room by "Later", as the other popups; false when one stays.
bool closeReviewRequest(AutoplayBot& bot, MainScene& room) {
    const auto request = [&room]() -> ReviewPopupLayer* {
        for (engine::Node* child : room.getChildren())
            if (auto* popup = dynamic_cast<ReviewPopupLayer*>(child)) return popup;
        return nullptr;
    };
    if (!request()) return true;
    bot.stepSeconds(0.5);
    bot.tap(engine::find(static_cast<engine::ModalLayer*>(request())->getMainView(), "Popup/CloseBtn"));
    // On its way out it still takes every touch.
    return bot.stepUntil([&request] { return request() == nullptr; }, kSceneChangeSeconds);
}

/// What a week of logins has seen so far.
struct Week {
    int lastDay = 0;
    int voiceDays = 0;
    int feverDays = 0;
};

/// The day's bonus over the room the talk came back to: shown for the next login day, its
/// scene recorded at build, its voice played or its fever started (free).
std::string takeDaysBonus(AutoplayBot& bot, MainScene& room, Week& week) {
    const auto bonusShown = [&room] { return dynamic_cast<LoginBonusLayer*>(openPopup(&room)); };
    if (!bot.stepUntil([&bonusShown] { return bonusShown() != nullptr; }, 1.0))
        return "a new day's login brought no login bonus (" + onScreen() + ")";
    LoginBonusLayer* bonus = bonusShown();
    const int day = shownLoginDay(*bonus);
    if (week.lastDay != 0 && day != week.lastDay + 1)
        return "the bonus shows login day " + std::to_string(day) + " after day " + std::to_string(week.lastDay);
    week.lastDay = day;
    const std::string dayName = "login day " + std::to_string(day);
    const int loginTime = engine::KeyValueStore::getInstance().getIntegerForKey(state_config::kLoginTimeKey);
    // Both clocks count UTC days, as the server counts its login days.
    if (loginTime / kSecondsPerDay != engine::Clock::now() / kSecondsPerDay)
        return "the server answered " + dayName + " at " + std::to_string(loginTime) +
               ", another day than the game's " + std::to_string(engine::Clock::now());
    // The login days that ask for a store review, and the review point each one uses up.
    const std::pair<int, std::string> reviewDays[] = {{3, "Login3"}, {7, "Login7"}};
    for (const auto& [reviewDay, point] : reviewDays) {
        if (day != reviewDay) continue;
        if (hasReviewPoint(point)) return point + " was not consumed";
        // The request waits for the room's next entry.
        if (!data().getReviewFlg()) return point + " asked for no review";
    }
    const LoginBonus* record = bonus->recordForDay(day);
    if (!record) return "no bonus record for " + dayName;
    if (!bot.stepUntil([bonus] { return bonus->getDayButton() && bonus->getDayButton()->isTouchEnabled(); }, 10.0))
        return "the button of " + dayName + " never woke";
    // The review request a third or seventh day asked for comes up with the next day's room, over the bonus.
    if (!closeReviewRequest(bot, room)) return "the review request over " + dayName + " did not close";
    if (record->getItemName() == "voice") {
        if (!hasSeen(record->getFileName())) return record->getFileName() + " was not recorded when its bonus showed";
        bot.tap(bonus->getDayButton());
        if (!bot.stepUntil(isUp<SpecialScene>, kSceneChangeSeconds))
            return "the voice of " + dayName + " did not play (" + onScreen() + ")";
        std::string reason;
        if (!bot.playScript(reason)) return reason;
        if (!roomIsUp(bot)) return "no room after the voice of " + dayName;
        ++week.voiceDays;
        return {};
    }
    const int feversLeft = data().getFeverCnt();
    bot.tap(bonus->getDayButton());
    if (!bot.stepUntil([] { return data().getFeverTime() > engine::Clock::now(); }, kSceneChangeSeconds))
        return "the fever of " + dayName + " did not start";
    if (data().getFeverCnt() != feversLeft) return "the free fever of " + dayName + " used one of the day's fevers";
    ++week.feverDays;
    return {};
}

std::string playWeekOfLogins(AutoplayBot& bot) {
    if (!bot.isServerClockFollowing()) {
        bot.skipStage("the game server's clock cannot follow the game's; start the development server with "
                      "--clock-control");
        return {};
    }
    Week week;
    for (int night = 1; night <= kWeekDays; ++night) {
        if (!quietRoom(bot)) return "no room on day " + std::to_string(night) + " of the week";
        // A night away; coming back the next day the player talks, and the room logs in on its return.
        bot.leaveAndComeBack(kNightAwaySeconds);
        if (std::string failure = talk(bot); !failure.empty()) return failure;
        if (data().getFeverCnt() != state_config::kFeversPerDay ||
            data().getMovieCount() != state_config::kMoviesPerDay)
            return "the new day left " + std::to_string(data().getFeverCnt()) + " fevers and " +
                   std::to_string(data().getMovieCount()) + " videos";
        if (std::string failure = takeDaysBonus(bot, *AutoplayBot::top<MainScene>(), week); !failure.empty())
            return failure;
    }
    if (week.voiceDays == 0 || week.feverDays == 0)
        return "a week of " + std::to_string(week.voiceDays) + " voice and " + std::to_string(week.feverDays) +
               " fever days";
    return {};
}

} // namespace

std::vector<Stage> autoplayStages(int flows) {
    std::vector<Stage> stages;
    stages.push_back({"download", playDownload, {}});
    stages.push_back({"opening", playOpening, {}});
    stages.push_back({"tutorial", playTutorial, {}});
    stages.push_back({"loginbonus", takeLoginBonus, {}});
    for (int flow = 1; flow <= flows; ++flow) {
        const std::string number = std::to_string(flow);
        stages.push_back({"levelup-" + number, levelUp, {}});
        stages.push_back({"chapter-" + number, playChapter, {}});
        stages.push_back({"talk-" + number, talk, {}});
        stages.push_back({"away-" + number, awayAndBack, {}});
    }
    stages.push_back({"album", visitAlbum, {}});
    stages.push_back({"settings", visitSettings, {}});
    stages.push_back({"share", shareToTwitter, {}});
    stages.push_back({"video", watchVideo, {}});
    stages.push_back({"video-offer", watchOfferedVideo, {}});
    stages.push_back({"week-of-logins", playWeekOfLogins, {}});
    return stages;
}

} // namespace autoplay
