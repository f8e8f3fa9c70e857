// The album (every completed personality, a chapter replayed) and the settings (the name, every switch).

#include "desktop/autoplay/StagePlays.h"

#include <optional>

#include "desktop/autoplay/AutoplayBot.h"
#include "desktop/autoplay/StageSupport.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"
#include "game/album/AlbumConfig.h"
#include "game/album/AlbumScene.h"
#include "game/album/CharaPopupLayer.h"
#include "game/album/ConfigScene.h"
#include "game/album/StoryPopupLayer.h"
#include "game/room/MainScene.h"
#include "game/script/SpecialScene.h"
#include "game/script/StoryScene.h"
#include "game/state/DataManager.h"
#include "game/state/StateConfig.h"

namespace autoplay {

namespace {

/// The name the settings stage gives the player.
constexpr const char* kSettingsName = "オートプレイ";
/// Wheel notches the bot turns to bring a list cell into view.
constexpr int kMostWheelNotches = 40;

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

} // namespace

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

namespace {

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

} // namespace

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

} // namespace autoplay
