// A week of daily logins: each day's bonus, its voice or free fever, the review days.

#include "desktop/autoplay/StagePlays.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "desktop/autoplay/AutoplayBot.h"
#include "desktop/autoplay/StageSupport.h"
#include "engine/base/Clock.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"
#include "game/album/ReviewPopupLayer.h"
#include "game/room/LoginBonusLayer.h"
#include "game/room/MainScene.h"
#include "game/script/SpecialScene.h"
#include "game/state/DataManager.h"
#include "game/state/StateConfig.h"

namespace autoplay {

namespace {

/// Days of logins in a row the week stage plays.
constexpr int kWeekDays = 7;
constexpr int kSecondsPerDay = 24 * 60 * 60;
/// A night away: the player comes back the next day at the same hour.
constexpr int kNightAwaySeconds = kSecondsPerDay;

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
    const std::int64_t loginTime = engine::KeyValueStore::getInstance().getInteger64ForKey(state_config::kLoginTimeKey);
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

} // namespace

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

} // namespace autoplay
