// A personality at a time: the level-up, its chapter (and the second lap's notice), a conversation, a time away.

#include "desktop/autoplay/StagePlays.h"

#include <algorithm>

#include "desktop/autoplay/AutoplayBot.h"
#include "desktop/autoplay/StageSupport.h"
#include "engine/scene/Director.h"
#include "engine/ui/NodeLookup.h"
#include "game/room/Item.h"
#include "game/room/MainScene.h"
#include "game/room/SecondRoundLayer.h"
#include "game/script/SpecialScene.h"
#include "game/script/StoryScene.h"
#include "game/script/TalkScene.h"
#include "game/state/DataManager.h"
#include "game/state/StateConfig.h"

namespace autoplay {

namespace {

/// Game time the bot taps bubbles before a level-up counts as never coming.
constexpr double kMostSecondsPerLevelUp = 12 * 3600;
/// The pages of the second lap's notice, and the game time the bot may take to turn them.
constexpr int kSecondRoundPages = 3;
constexpr double kMostNoticeSeconds = 30.0;
/// Time away between two personalities: long enough to refill the one conversation made.
constexpr int kAwaySeconds = state_config::kTalkRecoverySeconds;

} // namespace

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
                if (Item* item = tappableItem(*room)) bot.tap(item);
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

namespace {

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

} // namespace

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

} // namespace autoplay
