// The game as a phone's activity drives it: touches in surface pixels reach
// the design area stretched onto any surface, the back key is the screens'
// back command, the application hears of each trip to the background once,
// and the host hears of every frame the game steps.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/host/HostBridge.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/scene/Director.h"
#include "engine/scene/KeyCommands.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"
#include "phone/PhoneGame.h"
#include "tests/support/TestSupport.h"

namespace {

/// A stand-in for the game: one full-screen widget that records where touches land.
class RecordingApplication : public engine::ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override {
        engine::Director& director = engine::Director::getInstance();
        director.setAnimationInterval(1.0 / 60.0);
        director.setDesignResolutionSize({750, 1334});
        engine::Scene* scene = engine::Scene::create();
        engine::Widget* pad = engine::Widget::create();
        pad->setAnchorPoint({0, 0});
        pad->setPosition(0, 0);
        pad->setContentSize({750, 1334});
        pad->setTouchEnabled(true);
        pad->addTouchEventListener([this](engine::Widget* widget, engine::TouchEventType type) {
            if (type == engine::TouchEventType::Began) began.push_back(widget->getTouchBeganPosition());
            if (type == engine::TouchEventType::Ended) ended.push_back(widget->getTouchEndPosition());
            if (type == engine::TouchEventType::Canceled) ++cancelled;
        });
        scene->addChild(pad);
        scene->listen(std::string(engine::key_commands::kBack), [this](const engine::CustomEvent&) { ++backs; });
        director.runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { lifecycle += "background;"; }
    void applicationWillEnterForeground() override { lifecycle += "foreground;"; }

    std::vector<engine::Vec2> began;
    std::vector<engine::Vec2> ended;
    int cancelled = 0;
    int backs = 0;
    std::string lifecycle;
};

class PhoneGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto bridge = std::make_shared<engine::InProcessHostBridge>();
        bridge->registerStaticMethod("AppActivity", "onFrame", "(I)V", [this](auto arguments) {
            reportedFrames.push_back(std::get<int>(arguments[0]));
            return engine::HostValue(engine::HostNull{});
        });
        bridge->registerStaticMethod("AppActivity", "getCurrentLanguage", "()Ljava/lang/String;",
                                     [](auto) { return engine::HostValue(std::string("ja")); });
        engine::HostBridge::install(bridge);
        game = std::make_unique<phone::PhoneGame>(phone::PhoneFolders{folder.path(), folder.path() + "data/"});
        game->runInstead(application);
    }
    void TearDown() override {
        game.reset();
        engine::HostBridge::install(nullptr);
    }

    testing_support::TemporaryFolder folder;
    RecordingApplication application;
    std::unique_ptr<phone::PhoneGame> game;
    std::vector<int> reportedFrames;
};

void expectNear(engine::Vec2 actual, engine::Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
}

TEST_F(PhoneGameTest, NothingRunsBeforeTheSurfaceExists) {
    EXPECT_FALSE(game->drawFrame());
    game->touchBegan(0, 10, 10);
    game->pause();
    EXPECT_TRUE(application.began.empty());
    EXPECT_EQ(application.lifecycle, "");
    EXPECT_TRUE(reportedFrames.empty());
}

TEST_F(PhoneGameTest, TouchesInSurfacePixelsLandWhereTheyShowOnAnySurface) {
    struct Case {
        int width, height;
        engine::Vec2 pixel;
        engine::Vec2 design;
    };
    const Case cases[] = {
        {750, 1334, {100, 200}, {100, 1134}}, // the design size: only y turns upwards
        {375, 667, {100, 200}, {200, 934}},   // half the size
        {1500, 1334, {475, 200}, {100, 1134}}, // wider: the picture between bars of 375 pixels
        {750, 2000, {0, 1667}, {0, 0}},        // taller: bars above and below, the bottom left corner
    };
    ASSERT_TRUE(game->surfaceCreated(cases[0].width, cases[0].height));
    game->drawFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        game->surfaceResized(c.width, c.height);
        application.began.clear();
        application.ended.clear();
        game->touchBegan(7, c.pixel.x, c.pixel.y);
        game->touchEnded(7, c.pixel.x, c.pixel.y);
        ASSERT_EQ(application.began.size(), 1u);
        ASSERT_EQ(application.ended.size(), 1u);
        expectNear(application.began[0], c.design);
        expectNear(application.ended[0], c.design);
    }
    game->touchBegan(3, 100, 700); // inside the picture of the last surface
    game->touchCancelled(3);
    EXPECT_EQ(application.cancelled, 1);
}

TEST_F(PhoneGameTest, TheBackKeyIsTheScreensBackCommand) {
    ASSERT_TRUE(game->surfaceCreated(1080, 1920));
    game->drawFrame();
    game->backPressed();
    EXPECT_EQ(application.backs, 1);
}

TEST_F(PhoneGameTest, EachTripToTheBackgroundReachesTheApplicationOnce) {
    ASSERT_TRUE(game->surfaceCreated(1080, 1920));
    game->drawFrame();
    game->resume(); // already in the foreground
    game->pause();
    game->pause(); // the system may say it twice (pause, then stop)
    game->resume();
    game->resume();
    EXPECT_EQ(application.lifecycle, "background;foreground;");
    // A touch held when the app leaves is cancelled, never left half done.
    game->touchBegan(1, 10, 10);
    game->pause();
    EXPECT_EQ(application.cancelled, 1);
}

TEST_F(PhoneGameTest, TheHostHearsOfEveryFrameAndASurfaceMadeAgainOnlyRedraws) {
    ASSERT_TRUE(game->surfaceCreated(1080, 1920));
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(game->drawFrame());
    game->lowMemory();
    ASSERT_TRUE(game->surfaceCreated(720, 1280));
    bool presented = false;
    EXPECT_TRUE(game->drawFrame(&presented));
    EXPECT_TRUE(presented) << "a new surface shows the picture again";
    EXPECT_EQ(reportedFrames, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(game->getFrameCount(), 4);
}

} // namespace
