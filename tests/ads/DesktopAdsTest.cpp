// The room on the desktop host's simulated ad networks: the footer and the
// native view drawn where the calls put them, the fallback when a network
// has nothing, the idle interstitial as an overlay, and rewarded videos that
// refill the conversations only when watched to the end.

#include "desktop/host/DesktopAds.h"
#include "desktop/CaptureWithoutHostViews.h"
#include "engine/host/HostBridge.h"
#include "engine/host/HostCallbacks.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneCapture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Director.h"
#include "game/ads/ZumbraAdModule.h"
#include "game/state/EventNames.h"
#include "tests/room/RoomTestFixture.h"

namespace {

// Runs the room against simulated ad networks and judges them by the placeholder boxes they leave
// in the scene. Each test calls enterWith() with a fill string; this builds the simulated ads,
// installs a bridge that carries them, starts the game and enters the room. The tests then find
// placeholders by name, advance the clock and look at overlays, posted events or the count of
// conversations. The bridge has to be in place before the game starts, and teardown takes it out
// again because it is shared by the whole process.
class DesktopAdsTest : public RoomTest {
protected:
    void TearDown() override {
        ads.reset();
        engine::HostBridge::install(nullptr);
        engine::HostCallbacks::getInstance().removeAll();
        RoomTest::TearDown();
    }
    /// The desktop's ads with `fill`, then the room entered and a few frames for the load reports.
    void enterWith(const std::string& fill, desktop::VideoAnswer videoAnswer = desktop::VideoAnswer::Watched) {
        desktop::DesktopAdsOptions options;
        // The parse result is dereferenced without a check, so `fill` has to be a string that
        // parse() accepts.
        options.fill = *desktop::DesktopAdFill::parse(fill);
        options.videoAnswer = videoAnswer;
        ads = std::make_shared<desktop::DesktopAds>(options);
        auto bridge = std::make_shared<engine::InProcessHostBridge>();
        desktop::DesktopAds::registerOn(*bridge, ads);
        engine::HostBridge::install(bridge);
        startAfterTutorial();
        enterRoom();
        harness->stepFrames(3);
    }
    bool shown(const std::string& placeholder) const {
        engine::Node* box = ads->findPlaceholder(placeholder);
        // Shown means more than visible: the box's parent must also be a sibling of the room,
        // under the same node. The parents are tested in order, so a missing or detached box gives
        // false.
        return box && box->isVisible() && box->getParent() && box->getParent()->getParent() == room()->getParent();
    }

    std::shared_ptr<desktop::DesktopAds> ads;
};

TEST_F(DesktopAdsTest, TheRoomShowsTheFooterAtTheBottomCentreAndTheNativeView) {
    enterWith("admob,applovin:3");
    ASSERT_TRUE(shown("admob banner 0"));
    // The screen is 750 by 1334 with y upwards, so x 375 is half the width and y 0 the bottom
    // edge.
    EXPECT_EQ(ads->findPlaceholder("admob banner 0")->getPosition(), (engine::Vec2{375, 0}));
    EXPECT_FALSE(shown("admob banner 1")) << "the rectangle is loaded but not wanted";
    EXPECT_TRUE(shown("Native ad"));
    EXPECT_FALSE(shown("Self ad 1")) << "the room keeps its self ad hidden";
    // shown() is false for a missing box too; this tells "created but hidden" from "never
    // created". The position below is the top right corner.
    ASSERT_NE(ads->findPlaceholder("Self ad 1"), nullptr);
    EXPECT_EQ(ads->findPlaceholder("Self ad 1")->getPosition(), (engine::Vec2{750, 1334}));
}

TEST_F(DesktopAdsTest, ANetworkWithNothingHandsTheFooterToTheNextOne) {
    enterWith("facebook:0");
    EXPECT_FALSE(shown("admob banner 0"));
    EXPECT_TRUE(shown("facebook banner 0"));
    EXPECT_FALSE(shown("Native ad"));
}

TEST_F(DesktopAdsTest, AMinuteWithoutATouchShowsTheInterstitialOfTheFirstNetworkThatHasOne) {
    enterWith("nend:2");
    // One second past the minute, without a touch in between.
    advance(61);
    ASSERT_TRUE(ads->isOverlayShown());
    engine::Node* overlay = ads->findPlaceholder("Overlay");
    EXPECT_EQ(overlay->getParent(), ads->getStage());
    // It covers the whole window: its centre is the window's.
    EXPECT_EQ(testing_support::SceneHarness::centreOf(*overlay), (engine::Vec2{375, 667}));
    advance(6);
    EXPECT_FALSE(ads->isOverlayShown()) << "a scripted run closes it when its countdown ends";
}

TEST_F(DesktopAdsTest, OnlyAVideoWatchedToTheEndRefillsTheConversations) {
    for (desktop::VideoAnswer answer : {desktop::VideoAnswer::Closed, desktop::VideoAnswer::Watched}) {
        const bool watched = answer == desktop::VideoAnswer::Watched;
        SCOPED_TRACE(watched ? "watched" : "closed");
        ads.reset();
        enterWith("admob,video-unity", answer);
        // Recovery is put three half hours ahead (3 * 1800 = 5400 seconds), so some conversations
        // are missing. The ASSERT_LT below makes sure of it: with a full count, a refill could not
        // be told from no change.
        data().setTalkRecoveryTime(kNow + 3 * 1800);
        const int before = data().getTalkCount();
        ASSERT_LT(before, data().getMaxTalkCount());
        EXPECT_TRUE(ZumbraAdModule::getInstance()->getMovieReady());
        EXPECT_TRUE(ZumbraAdModule::getInstance()->showVideo());
        EXPECT_TRUE(ads->isOverlayShown());
        advance(17);
        EXPECT_FALSE(ads->isOverlayShown());
        EXPECT_EQ(harness->wasPosted(event_names::kMovieFinish), watched);
        EXPECT_EQ(data().getTalkCount(), watched ? data().getMaxTalkCount() : before);
        // Recorded events would otherwise carry over, and an end posted in one round would count
        // in the next.
        harness->clearPosted();
    }
}

TEST_F(DesktopAdsTest, ThePlayerClosesAVideoEarlyForNothingOrAfterItsEndForTheReward) {
    enterWith("video-admob", desktop::VideoAnswer::Player);
    ASSERT_TRUE(ZumbraAdModule::getInstance()->showVideo());
    advance(5);
    ads->closeOverlay();
    harness->stepFrames(2);
    EXPECT_FALSE(harness->wasPosted(event_names::kMovieFinish));
    ASSERT_TRUE(ZumbraAdModule::getInstance()->showVideo());
    // Long enough for the video to end. With the Player answer the overlay then stays up until its
    // button is tapped, unlike the scripted answers above.
    advance(16);
    EXPECT_TRUE(ads->isOverlayShown()) << "a player closes it";
    engine::Node* close = ads->findPlaceholder("Overlay")->getChildByName("CloseBtn");
    ASSERT_NE(close, nullptr);
    harness->tapAt(testing_support::SceneHarness::centreOf(*close));
    harness->stepFrames(2);
    EXPECT_FALSE(ads->isOverlayShown());
    // One event for two shows: the video closed after five seconds added none.
    EXPECT_EQ(harness->countPosted(event_names::kMovieFinish), 1u);
}

TEST_F(DesktopAdsTest, TheGamesOwnScreenshotLeavesThePlaceholdersOut) {
    enterWith("admob,applovin:3");
    ASSERT_TRUE(shown("admob banner 0"));
    auto device = engine::RenderDevice::createHeadless(750, 1334);
    engine::SceneRenderer renderer(*device);
    engine::SceneCapture capture(renderer);
    desktop::CaptureWithoutHostViews gameCapture(capture);
    engine::Scene& scene = *engine::Director::getInstance().getRunningScene();
    engine::RgbaImage withoutAds{750, 1334, {}, 0};
    ASSERT_TRUE(gameCapture.renderNode(scene, withoutAds));
    EXPECT_TRUE(shown("admob banner 0")) << "the window still shows them";
    engine::RgbaImage withAds{750, 1334, {}, 0};
    ASSERT_TRUE(capture.renderNode(scene, withAds));
    // Hiding the whole stage by hand gives the reference picture. The game's capture has to equal
    // it pixel for pixel, and the plain capture has to differ, which proves that the comparison
    // can notice a placeholder at all.
    ads->getStage()->setVisible(false);
    engine::RgbaImage hidden{750, 1334, {}, 0};
    ASSERT_TRUE(capture.renderNode(scene, hidden));
    EXPECT_TRUE(withoutAds.pixels == hidden.pixels);
    EXPECT_FALSE(withAds.pixels == hidden.pixels) << "the placeholders do show on a plain capture";
}

} // namespace
