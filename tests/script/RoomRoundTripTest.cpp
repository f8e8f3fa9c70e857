// The script scenes with the real room around them: a level-up plays the
// next personality's chapter and comes back to a new room of that flow; a
// conversation pushed over the room moves the mood and pops back to the same
// room.

#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "game/room/MainScene.h"
#include "game/script/StoryScene.h"
#include "game/script/TalkScene.h"
#include "tests/script/ScriptTestFixture.h"

class RoomRoundTripTest : public ScriptSceneTest {
protected:
    void SetUp() override {
        ScriptSceneTest::SetUp();
        realRooms = true;
        data().setTutorialNum(0);
        data().setEmptyNode({1, 2, 3, 4, 5});
        data().setFullNode({});
        data().setLaunchTime(kNow);
        data().setFeverTime(0);
    }
    /// Taps through the scene on top, taking the first choice, until it is no longer a `T`.
    template <class T> void playThrough() {
        for (int tap = 0; tap < 500 && top<T>(); ++tap) {
            T* scene = top<T>();
            if (ChoicePopup* popup = scene->getChoicePopup()) {
                harness->stepSeconds(0.4f);
                harness->tapAt(harness->centreOf(*popup->getButton(1)));
                harness->stepSeconds(3.0f);
                continue;
            }
            tapScreen();
            harness->stepFrames(1);
            if (scene->hasEnded()) harness->stepSeconds(2.5f);
        }
    }
};

TEST_F(RoomRoundTripTest, ALevelUpPlaysTheNextChapterAndReturnsToANewRoomOfThatFlow) {
    data().setCurrentFlow(1);
    data().setNextFlow(2);
    data().setExp(2990);
    harness->runScene(MainScene::createScene());
    data().expUp(100); // reaches flow 1's goal: flow 2 becomes current and its chapter plays
    harness->stepSeconds(2.5f);
    StoryScene* chapter = top<StoryScene>();
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->getScriptFile(), "data/story/story_02.csv");
    playThrough<StoryScene>();
    ASSERT_NE(top<MainScene>(), nullptr);
    EXPECT_EQ(data().getCurrentFlow(), 2);
    EXPECT_EQ(data().getNextFlow(), 3);
    EXPECT_NE(std::find(data().doneStory.begin(), data().doneStory.end(), "data/story/story_02.csv"),
              data().doneStory.end());
    EXPECT_EQ(engine::Director::getInstance().getSceneCount(), 1u);
}

TEST_F(RoomRoundTripTest, AConversationFromTheRoomMovesTheMoodAndPopsBackToTheSameRoom) {
    data().setCurrentFlow(3);
    data().setNextFlow(4);
    data().setMood(50);
    data().setTalkRecoveryTime(0);
    harness->runScene(MainScene::createScene());
    MainScene* room = top<MainScene>();
    ASSERT_NE(room, nullptr);
    harness->tapAt(harness->centreOf(*room->getMainView()->findNode("Footer/TalkBtn")));
    harness->stepSeconds(2.5f);
    ASSERT_NE(top<TalkScene>(), nullptr);
    playThrough<TalkScene>();
    EXPECT_EQ(top<MainScene>(), room);
    EXPECT_NE(data().getMood(), 50);
    EXPECT_EQ(data().getTalkCount(), 3);
}
