// A share that starts a fever, a rewarded video from the room and the one offered after the last conversation.

#include "desktop/autoplay/StagePlays.h"

#include "desktop/autoplay/AutoplayBot.h"
#include "desktop/autoplay/StageSupport.h"
#include "engine/ui/NodeLookup.h"
#include "game/album/MovieFinishPopupLayer.h"
#include "game/album/MoviePopupLayer.h"
#include "game/room/MainScene.h"
#include "game/script/MovieRecommendScene.h"
#include "game/script/TalkScene.h"
#include "game/share/ShareLayer.h"
#include "game/state/DataManager.h"

namespace autoplay {

namespace {

/// Game time a rewarded video may take, from the tap on "watch" to the room's thanks.
constexpr double kMostVideoSeconds = 60.0;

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
    // The desktop host answers the post as the run's --share-answer says (posted for autoplay), or the
    // game's dialog asks, and the bot answers it as a player: Posted, its default button.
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

} // namespace

std::string shareToTwitter(AutoplayBot& bot) {
    bot.setDrawing(true);
    std::string failure = postToTwitter(bot);
    bot.setDrawing(false);
    return failure;
}

namespace {

/// The popup named `name` over the room's main view, as a `T`; null when there is none.
template <class T> T* roomPopup(MainScene& room, const char* name) {
    return room.getMainView() ? dynamic_cast<T*>(room.getMainView()->getChildByName(name)) : nullptr;
}

/// The room's thanks for a watched video, over the room; null when there is none.
MovieFinishPopupLayer* videoThanks(MainScene& room) {
    for (engine::Node* child : room.getChildren())
        if (auto* popup = dynamic_cast<MovieFinishPopupLayer*>(child)) return popup;
    return nullptr;
}

} // namespace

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
    const auto thanks = [room] { return videoThanks(*room); };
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

} // namespace autoplay
