// What a player sees of the album grid, the character popup and the settings,
// drawn with the software renderer in both languages. The pictures are kept
// in the temporary folder (pomeline-album-*.png) to look at.

#include <filesystem>
#include <memory>

#include "engine/render/Image.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"
#include "game/album/AlbumScene.h"
#include "game/album/CharaPopupLayer.h"
#include "game/album/ConfigScene.h"
#include "game/album/MovieFinishPopupLayer.h"
#include "game/album/MoviePopupLayer.h"
#include "game/album/ReviewPopupLayer.h"
#include "game/album/StoryPopupLayer.h"
#include "tests/album/AlbumTestFixture.h"

namespace {

int distance(engine::Color4B a, engine::Color4B b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

/// Pixels in a design rectangle (y up) that differ clearly from `background`.
int inkIn(const engine::Image& image, engine::Vec2 origin, engine::Size size, engine::Color4B background) {
    int ink = 0;
    for (int y = static_cast<int>(origin.y); y < static_cast<int>(origin.y + size.height); y += 2)
        for (int x = static_cast<int>(origin.x); x < static_cast<int>(origin.x + size.width); x += 2)
            if (distance(image.getPixel(x, 1334 - 1 - y), background) > 60) ++ink;
    return ink;
}

constexpr engine::Color4B kPaper{255, 253, 248, 255};
constexpr engine::Color4B kBlush{255, 227, 234, 255};

class AlbumScreensTest : public AlbumTest {
protected:
    void SetUp() override {
        AlbumTest::SetUp();
        device_ = engine::RenderDevice::createHeadless(750, 1334);
        renderer_ = std::make_unique<engine::SceneRenderer>(*device_);
    }
    void TearDown() override {
        renderer_.reset();
        device_.reset();
        AlbumTest::TearDown();
    }
    engine::Image draw(const std::string& name) {
        renderer_->drawFrame(engine::Director::getInstance().getDrawnScene());
        engine::Image image = device_->readCanvas();
        image.savePng((std::filesystem::temp_directory_path() / ("pomeline-album-" + name + ".png")).string());
        return image;
    }

    std::unique_ptr<engine::RenderDevice> device_;
    std::unique_ptr<engine::SceneRenderer> renderer_;
};

TEST_F(AlbumScreensTest, TheGridShowsCompletedFacesAndDimLockedCells) {
    for (const char* language : {"ja", "en"}) {
        useLanguage(language);
        data().doneChara = {1, 2, 3, 5};
        harness->runScene(AlbumScene::createScene());
        harness->stepSeconds(0.5f);
        const engine::Image grid = draw(std::string("grid-") + language);
        // The scroll view's top row: the first personality (his room's navy wall), the promotion (Honey).
        const engine::Color4B first = grid.getPixel(31 + 114, 1334 - 1 - (1090 - 60));
        EXPECT_LT(first.r, 120) << "navy wall of the first personality";
        const engine::Color4B promotion = grid.getPixel(31 + 229 + 40, 1334 - 1 - (1090 - 60));
        EXPECT_GT(promotion.r, 220);
        EXPECT_GT(promotion.g, 170);
        // The fourth personality (second row, middle) is locked: grey, drawn at half opacity over the paper.
        const engine::Color4B locked = grid.getPixel(31 + 229 + 114, 1334 - 1 - (1090 - 354 - 40));
        EXPECT_LT(std::abs(locked.r - locked.g) + std::abs(locked.g - locked.b), 40) << "grey, not a room colour";
        EXPECT_GT(distance(locked, kPaper), 30);
        EXPECT_GT(inkIn(grid, {200, 1230}, {350, 60}, {255, 247, 238, 255}), 40) << "the title is written";

        data().doneStory = {data().storyLists[0].getFileName(), data().storyLists[1].getFileName()};
        auto* album = dynamic_cast<AlbumScene*>(harness->getRunningScene()->getChildren().front());
        auto* tab2 = engine::find<engine::Widget>(album->getMainView(), "TabNode/Tab2");
        album->tabTapAction(tab2, engine::TouchEventType::Began);
        album->tabTapAction(tab2, engine::TouchEventType::Ended);
        harness->stepFrames(1);
        const engine::Image list = draw(std::string("list-") + language);
        // Row 1 (the first chapter, seen) carries its title; row 3 (not seen) only "？？？" at half opacity.
        const float rowTop = 30 + 1060 - 5 - 130 - 5 - 25;
        EXPECT_GT(inkIn(list, {230, rowTop - 120}, {440, 110}, {185, 166, 227, 255}), 80) << "a seen title";
    }
}

TEST_F(AlbumScreensTest, TheCharacterPopupShowsTheFigureTheTextsAndTheButtons) {
    for (const char* language : {"ja", "en"}) {
        useLanguage(language);
        harness->runScene(AlbumScene::createScene());
        auto* popup = CharaPopupLayer::create(&data().characters[4]);
        harness->getRunningScene()->addChild(popup, 10000);
        harness->stepSeconds(1.0f);
        const engine::Image image = draw(std::string("chara-") + language);
        EXPECT_GT(inkIn(image, {60, 560}, {300, 500}, {255, 247, 238, 255}), 2000) << "the figure";
        EXPECT_GT(inkIn(image, {380, 620}, {320, 500}, kPaper), 300) << "the descriptions";
        EXPECT_GT(inkIn(image, {120, 1180}, {500, 60}, kBlush), 100) << "the name";
    }
}

TEST_F(AlbumScreensTest, TheSettingsShowTheSetSideOfEverySwitchAndTheirCaptions) {
    for (const char* language : {"ja", "en"}) {
        useLanguage(language);
        data().setSoundConfig("Se", false);
        harness->runScene(ConfigScene::createScene());
        harness->stepSeconds(0.5f);
        const engine::Image image = draw(std::string("settings-") + language);
        // Sound/Bgm is on: its OnBtn (set, Blush) and OffBtn (not set, Paper) at the row of y = 580 + 140.
        const engine::Color4B on = image.getPixel(40 + 430 - 45, 1334 - 1 - (580 + 140 - 8));
        const engine::Color4B off = image.getPixel(40 + 570 - 45, 1334 - 1 - (580 + 140 - 8));
        EXPECT_LT(distance(on, kBlush), 30);
        EXPECT_LT(distance(off, kPaper), 30);
        // Sound/Se is off: the reverse.
        const engine::Color4B seOff = image.getPixel(40 + 570 - 45, 1334 - 1 - (580 + 65 - 8));
        EXPECT_LT(distance(seOff, kBlush), 30);
        EXPECT_GT(inkIn(image, {60, 690}, {250, 60}, kPaper), 40) << "the music row's caption";
        EXPECT_GT(inkIn(image, {260, 1240}, {230, 50}, {255, 247, 238, 255}), 40) << "the screen title";
    }
}

TEST_F(AlbumScreensTest, EveryPopupShowsItsMessageAndButtonLabelsInBothLanguages) {
    for (const char* language : {"ja", "en"}) {
        useLanguage(language);
        struct Shot {
            const char* name;
            engine::ModalLayer* popup;
        } shots[] = {{"movie", MoviePopupLayer::create()},
                     {"story", StoryPopupLayer::create("data/story/story_00.csv")},
                     {"thanks", MovieFinishPopupLayer::create()},
                     {"review", ReviewPopupLayer::create()}};
        for (const Shot& shot : shots) {
            runWithLayer(shot.popup);
            harness->stepSeconds(0.5f);
            const engine::Image image = draw(std::string(shot.name) + "-" + language);
            // The panel spans (55..695, 340..1060); its message sits at y 880..1000 (design) below the hero.
            EXPECT_GT(inkIn(image, {100, 480}, {550, 100}, kPaper), 60) << shot.name << " " << language;
            // Button labels (Paper on Coral or Sky) leave light pixels inside the buttons.
            int light = 0;
            for (int x = 120; x < 640; x += 2)
                if (distance(image.getPixel(x, 1334 - 1 - 442), kPaper) < 40) ++light;
            EXPECT_GT(light, 10) << shot.name << " " << language << ": button labels";
        }
    }
}

} // namespace

namespace {

int runPomeline(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), POMELINE_EXECUTABLE);
    return testing_support::runProgram(std::move(arguments));
}

// The whole game, as `pomeline --scene settings` opens it for a new player.
TEST(AlbumGameRun, TheSettingsOpenFromTheDesktopShortcutWithANewPlayersSwitches) {
    testing_support::TemporaryFolder folder;
    const std::string shot = folder.path() + "settings.png";
    ASSERT_EQ(runPomeline({"--scene", "settings", "--lang", "en", "--headless", "--frames", "200", "--data-dir",
                           folder.path() + "data", "--screenshot", shot}),
              0);
    const engine::Image image = engine::Image::load(shot);
    ASSERT_FALSE(image.isEmpty());
    const engine::Color4B musicOn = image.getPixel(40 + 430 - 45, 1334 - 1 - (580 + 140 - 8));
    EXPECT_LT(distance(musicOn, kBlush), 30) << "a new player's music is on";
}

} // namespace
