// What a player sees of the first chapter, drawn with the software renderer:
// the figure, the speaker tag, the choice popup. The pictures are kept in the
// temporary folder (pomeline-script-*.png) to look at.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/render/Image.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Director.h"
#include "game/script/StoryScene.h"
#include "game/script/TalkScene.h"
#include "tests/script/ScriptTestFixture.h"

namespace {

bool differs(engine::Color4B a, engine::Color4B b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
}

} // namespace

class ScriptScreensTest : public ScriptSceneTest {
protected:
    void SetUp() override {
        ScriptSceneTest::SetUp();
        device_ = engine::RenderDevice::createHeadless(750, 1334);
        renderer_ = std::make_unique<engine::SceneRenderer>(*device_);
    }
    void TearDown() override {
        renderer_.reset();
        device_.reset();
        ScriptSceneTest::TearDown();
    }
    engine::Image draw(const std::string& name) {
        renderer_->drawFrame(engine::Director::getInstance().getDrawnScene());
        engine::Image image = device_->readCanvas();
        image.savePng((std::filesystem::temp_directory_path() / ("pomeline-script-" + name + ".png")).string());
        return image;
    }
    StoryScene* scene() const { return top<StoryScene>(); }
    void advanceTo(int lineId) {
        for (int guard = 0; guard < 200 && data().getStoryIndex() <= lineId && !scene()->getChoicePopup(); ++guard) {
            if (scene()->getKit().isTyping()) tapScreen();
            tapScreen();
        }
        stepSeconds(3);
    }

    std::unique_ptr<engine::RenderDevice> device_;
    std::unique_ptr<engine::SceneRenderer> renderer_;
};

TEST_F(ScriptScreensTest, FirstChapterShowsTheDoorThenHaruThenTheChoice) {
    data().setTutorialNum(0);
    data().setNextFlow(1);
    harness->runScene(StoryScene::createScene("FILE", "data/story/story_00.csv"));
    stepSeconds(3);
    const engine::Image door = draw("door");
    // Design (375, 1120) is in the hero's hair: canvas rows count from the top.
    const engine::Color4B doorAtHair = door.getPixel(375, 1334 - 1120);

    advanceTo(17); // Haru speaks in his room
    ASSERT_NE(scene()->getKit().getFigure(), nullptr);
    const engine::Image haru = draw("haru");
    EXPECT_TRUE(differs(haru.getPixel(375, 1334 - 1120), doorAtHair)) << "the hair is drawn where the wall was";
    // The speaker tag (Coral) shows his name.
    const engine::Color4B tag = haru.getPixel(150, 1334 - 400);
    EXPECT_GT(tag.r, 200);
    EXPECT_LT(tag.g, 160);

    advanceTo(40);
    ASSERT_NE(scene()->getChoicePopup(), nullptr);
    stepSeconds(1);
    const engine::Image choice = draw("choice");
    // The first choice button (Paper face with a Coral rim) sits at (375, 900).
    const engine::Color4B face = choice.getPixel(375, 1334 - 900 + 20);
    EXPECT_GT(face.r, 230);
    EXPECT_GT(face.g, 230);
}

TEST_F(ScriptScreensTest, AConversationShowsTheHeroTheChoicesAndTheBestAnswersHeart) {
    data().setTutorialNum(0);
    data().setCurrentFlow(3);
    harness->runScene(engine::Scene::create());
    engine::Director::getInstance().pushScene(TalkScene::createScene());
    harness->stepFrames(2);
    auto* talk = top<TalkScene>();
    ASSERT_NE(talk, nullptr);
    for (int tap = 0; tap < 10 && !talk->getChoicePopup(); ++tap)
        tapScreen();
    ASSERT_NE(talk->getChoicePopup(), nullptr);
    stepSeconds(0.5f);
    draw("talk-choice");
    // Every shipped pattern offers its best answer first.
    harness->tapAt(harness->centreOf(*talk->getChoicePopup()->getButton(1)));
    stepSeconds(0.6f);
    ASSERT_NE(talk->getResultLayer(), nullptr);
    const engine::Image heart = draw("talk-excellent");
    const engine::Color4B centre = heart.getPixel(540, 1334 - 1080);
    EXPECT_GT(centre.r, 200) << "the Coral heart of the best answer";
    EXPECT_GT(centre.r - centre.g, 50);
}
