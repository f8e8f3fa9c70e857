// The album: the personality grid, the chapter list, the tabs, the self ad
// around popups and special scenes, the way back and scrolling.

#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/KeyCommands.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"
#include "game/album/AlbumScene.h"
#include "game/album/CharaPopupLayer.h"
#include "game/album/StoryPopupLayer.h"
#include "game/album/VoicePopupLayer.h"
#include "tests/album/AlbumTestFixture.h"

namespace {

// Opens the album as a player would and checks it by tapping what is on screen. enter() runs a new
// album scene and keeps its layer in `album_`, which the other helpers read, so it has to come
// first. Cells are found by their position, tabs and popups by name or type. What the album does
// to the outside, such as showing the self ad, opening links, starting special scenes or building
// a room, is read from records kept by the base fixture. Progress in data() is set before enter(),
// because the grid is built from it.
class AlbumSceneTest : public AlbumTest {
protected:
    AlbumScene* enter() {
        engine::Scene* scene = AlbumScene::createScene();
        // The scene is a wrapper whose first child is the album itself. Entering again replaces
        // this pointer, so nodes found earlier must not be used after it.
        album_ = dynamic_cast<AlbumScene*>(scene->getChildren().front());
        harness->runScene(scene);
        return album_;
    }
    engine::Node* grid() const {
        // Looked up anew on each call because changing tabs rebuilds the content. The chapter list
        // goes by the same name, so on the second tab this returns the list.
        return album_->getScrollView()->getInnerContainer()->getChildByName("CharactorLayout");
    }
    std::vector<engine::Button*> cells() const {
        std::vector<engine::Button*> buttons;
        // No layout gives an empty list, and children that are not buttons are passed over.
        if (engine::Node* layout = grid())
            for (engine::Node* child : layout->getChildren())
                if (auto* button = dynamic_cast<engine::Button*>(child)) buttons.push_back(button);
        return buttons;
    }
    /// The grid cell whose centre is at column and row (0-based, row 0 at the top).
    engine::Button* cellAt(int column, int row) const {
        // Cells measure 229 by 354, so the first centre lies 114.5 from the left and 177 below the
        // top. Since y runs upwards, rows are subtracted from the height: column 1, row 2 is at x
        // 343.5 and y height - 885. Comparing floats with == works because these wholes and halves
        // are held exactly.
        const float height = album_->getScrollView()->getInnerContainerSize().height;
        for (engine::Button* cell : cells()) {
            const engine::Vec2 at = cell->getPosition();
            if (at.x == 114.5f + 229.0f * static_cast<float>(column) &&
                at.y == height - (177.0f + 354.0f * static_cast<float>(row)))
                return cell;
        }
        return nullptr;
    }
    engine::Widget* tab(const char* name) const {
        return engine::find<engine::Widget>(album_->getMainView(), std::string("TabNode/") + name);
    }
    engine::Node* charaPopup() const { return album_->getMainView()->getChildByName("CharaPopup"); }
    // Searches the album's direct children, where the story and voice popups are added. The
    // character popup hangs under the main view instead and is found by charaPopup().
    template <class T> T* childOfType() const {
        for (engine::Node* child : album_->getChildren())
            if (auto* typed = dynamic_cast<T*>(child)) return typed;
        return nullptr;
    }

    AlbumScene* album_ = nullptr;
};

TEST_F(AlbumSceneTest, TheGridHasTwoFixedCellsAndOneCellPerPersonalityWithAnEmptyLastRow) {
    // Cells are the personalities plus two, and rows are cells / 3 + 1 in whole numbers. 13
    // personalities make 15 cells, which fill five rows and still get a sixth, empty one; 11 make
    // 13 cells, whose fifth row is partly filled.
    const struct {
        int personalities;
        std::size_t cells;
        int rows;
    } cases[] = {{13, 15, 6}, {10, 12, 5}, {11, 13, 5}};
    for (const auto& c : cases) {
        useCharacters(c.personalities);
        data().doneChara = {1};
        enter();
        EXPECT_EQ(cells().size(), c.cells) << c.personalities;
        EXPECT_FLOAT_EQ(album_->getScrollView()->getInnerContainerSize().height, 354.0f * c.rows);
        EXPECT_EQ(cellAt(1, 0)->getNormalTextureFile(), "images/album/chara_thm/new_ad_album_01.png");
        EXPECT_EQ(cellAt(2, 0)->getNormalTextureFile(), "images/album/chara_thm/btn_freetalk2.png");
        EXPECT_EQ(cellAt(0, 0)->getNormalTextureFile(), "images/album/chara_thm/chara_thm_01.png");
        // The fixed cells take places 1 and 2, after the first personality, so personality n from
        // the second on sits at place n + 1, counted from 0. Number 13 is at place 14: column 2,
        // row 4.
        EXPECT_NE(cellAt((c.personalities + 1) % 3, (c.personalities + 1) / 3), nullptr) << "the last personality";
    }
    data().doneChara.clear();
    enter();
    EXPECT_EQ(cells().size(), 2u) << "with nothing completed only the two fixed cells";
}

TEST_F(AlbumSceneTest, ALockedPersonalityIsDimAndDoesNotReactWhileACompletedOneOpensItsPopup) {
    // Number 2 is left out, so it is locked at place 3 (column 0, row 1), right beside the
    // completed number 3 at place 4.
    data().doneChara = {1, 3};
    enter();
    engine::Button* locked = cellAt(0, 1); // the second personality
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->getNormalTextureFile(), "images/album/chara_thm/btn_chara00.png");
    EXPECT_EQ(locked->getOpacity(), 128);
    EXPECT_FALSE(locked->isTouchEnabled());
    tap(locked);
    EXPECT_EQ(charaPopup(), nullptr);

    // Read before the popup opens, so that the hidden ad at the end is known to be the popup's
    // doing.
    EXPECT_EQ(selfAdShown, 1);
    EXPECT_TRUE(selfAdVisible);
    tap(cellAt(1, 1)); // the third personality
    ASSERT_NE(charaPopup(), nullptr);
    EXPECT_EQ(charaPopup()->getLocalZOrder(), 10000);
    EXPECT_NE(dynamic_cast<CharaPopupLayer*>(charaPopup()), nullptr);
    EXPECT_FALSE(selfAdVisible);
}

TEST_F(AlbumSceneTest, TheSelectedTabTakesNoTouchesAndGoingBackRebuildsTheGrid) {
    data().doneChara = {1};
    enter();
    EXPECT_FALSE(tab("Tab1")->isTouchEnabled());
    EXPECT_EQ(tab("Tab2")->getColor(), (engine::Color3B{180, 180, 150}));
    tap(tab("Tab2"));
    EXPECT_EQ(album_->getSelectedTab(), "Tab2");
    EXPECT_FALSE(tab("Tab2")->isTouchEnabled());
    EXPECT_TRUE(tab("Tab1")->isTouchEnabled());
    EXPECT_EQ(tab("Tab1")->getColor(), (engine::Color3B{180, 180, 150}));
    engine::Node* list = grid();
    ASSERT_NE(list, nullptr);
    // One row more than there are chapters: the first row is a fixed button.
    EXPECT_EQ(list->getChildren().size(), data().storyLists.size() + 1);

    tap(tab("Tab2"));
    // The same node, not an equal one: a rebuild would have put a new list in its place.
    EXPECT_EQ(grid(), list) << "the second tap does nothing";

    tap(tab("Tab1"));
    EXPECT_EQ(album_->getSelectedTab(), "Tab1");
    EXPECT_EQ(cells().size(), data().characters.size() + 2);
    // A single child shows that the chapter list was removed and not left underneath the new grid.
    EXPECT_EQ(album_->getScrollView()->getInnerContainer()->getChildren().size(), 1u);
}

TEST_F(AlbumSceneTest, ChaptersSeenShowTheirTitleOnTwoLinesAtTheAtSignAndOfferAReplay) {
    // The columns are separated by tabs in spite of the file's ending. Only the first title has an
    // at sign. The content is written before relaunch() so that the restarted game reads it.
    writeContent("data/stories.csv", "Id\tNo\tTitle\tFileName\n1\t第1話\t閉ざされた@部屋\tdata/story/story_00.csv\n"
                                     "2\t第2話\tおバカ、爆誕\tdata/story/story_01.csv\n");
    relaunch();
    // Seen chapters are remembered by file name, not by number, so this has to match the FileName
    // column exactly.
    data().doneStory = {"data/story/story_00.csv"};
    enter();
    tap(tab("Tab2"));
    const std::vector<engine::Node*>& rows = grid()->getChildren();
    ASSERT_EQ(rows.size(), 3u);
    auto* seen = dynamic_cast<engine::Button*>(rows[1]);
    auto* unseen = dynamic_cast<engine::Button*>(rows[2]);
    EXPECT_EQ(dynamic_cast<engine::Button*>(rows[0])->getNormalTextureFile(), "images/album/btn_story.png");
    EXPECT_EQ(engine::find<engine::Text>(seen, "ItemNameLabel")->getString(), "閉ざされた\n部屋");
    EXPECT_EQ(engine::find<engine::Text>(seen, "ChapterLabel")->getString(), "第1話");
    EXPECT_EQ(engine::find<engine::Text>(seen, "ItemNameLabel")->getOutlineSize(), 3);
    EXPECT_EQ(engine::find<engine::Text>(unseen, "ItemNameLabel")->getString(), "？？？");
    EXPECT_EQ(unseen->getOpacity(), 128);
    EXPECT_FALSE(unseen->isTouchEnabled());
    // y runs upwards, so the greater value means that the first chapter stands above the second.
    EXPECT_GT(seen->getPosition().y, unseen->getPosition().y);

    tap(unseen);
    EXPECT_EQ(childOfType<StoryPopupLayer>(), nullptr);
    tap(seen);
    StoryPopupLayer* popup = childOfType<StoryPopupLayer>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), 10000);
    harness->stepSeconds(0.5f);
    tap(popup->getPositiveButton());
    ASSERT_EQ(specialScenes.size(), 1u);
    EXPECT_EQ(specialScenes[0], std::make_pair(std::string("ALBUM"), std::string("data/story/story_00.csv")));
}

TEST_F(AlbumSceneTest, TheSelfAdStaysHiddenAfterASpecialSceneWhileThePopupIsOpenAndShowsWithoutIt) {
    data().doneChara = {1};
    enter();
    tap(cellAt(0, 0));
    ASSERT_NE(charaPopup(), nullptr);
    // The open popup has to be tried first: it was opened above, and the second round begins by
    // closing it.
    for (bool popupOpen : {true, false}) {
        if (!popupOpen) {
            auto* popup = dynamic_cast<CharaPopupLayer*>(charaPopup());
            harness->stepSeconds(0.5f);
            tap(engine::find(popup->getMainView(), "CloseBtn"));
            harness->stepSeconds(0.5f);
            ASSERT_EQ(charaPopup(), nullptr);
        }
        // Pushing a scene over the album makes it leave the stage and popping brings it back, as a
        // special scene does. The ad has to be hidden meanwhile in both rounds; they differ in
        // what happens on return.
        engine::Director::getInstance().pushScene(engine::Scene::create());
        harness->stepFrames(2);
        EXPECT_FALSE(selfAdVisible);
        engine::Director::getInstance().popScene();
        harness->stepFrames(2);
        EXPECT_EQ(selfAdVisible, !popupOpen) << (popupOpen ? "popup open" : "no popup");
    }
    // By now the album has been entered three times, once by enter() and twice by popScene(), so
    // an ad node added on each entry would show up here.
    EXPECT_EQ(album_->getChildren().size(), 2u) << "the album's view and one ad node, however often it is entered";
}

TEST_F(AlbumSceneTest, FreeTalkOpensTheVoicePopupAndBackCountsThePacingAndBuildsANewRoom) {
    data().doneChara = {1};
    enter();
    EXPECT_EQ(screens().front(), "10AlbumScene");
    EXPECT_EQ(played(engine::RecordingAudioEngine::Player::Music).back(), "sounds/bgm/main.mp3");
    tap(cellAt(2, 0));
    VoicePopupLayer* voice = childOfType<VoicePopupLayer>();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->getLocalZOrder(), 1000);
    voice->removeLayer();
    harness->stepSeconds(0.5f);
    // The fixed cell in the middle of the top row opens a link and no popup.
    tap(cellAt(1, 0));
    ASSERT_EQ(openedUrls.size(), 1u);

    tap(engine::find(album_->getMainView(), "BackBtn"));
    EXPECT_EQ(pacing, std::vector<std::string>{"ALBUM"});
    EXPECT_EQ(roomsBuilt, 1);
    // The room is already built when the button is tapped; the running scene is checked only after
    // the change of scenes has had time to finish.
    harness->stepSeconds(2.1f);
    EXPECT_EQ(harness->getRunningScene()->getName(), "Room");
}

TEST_F(AlbumSceneTest, EscapeClosesTheStillViewThenThePopupThenLeavesTheAlbum) {
    // Seven personalities, with the last one completed along with its still picture, which the
    // popup's still button needs here. Number 7 is at place 8: column 2, row 2.
    useCharacters(7);
    data().doneChara = {7};
    data().doneStill = {7};
    enter();
    // Sends the back command through the event dispatcher, as a key would, then waits so that a
    // closing layer is gone before the next check.
    const auto escape = [this] {
        engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kBack);
        harness->stepSeconds(0.5f);
    };
    tap(cellAt(2, 2)); // the seventh personality
    auto* popup = dynamic_cast<CharaPopupLayer*>(charaPopup());
    ASSERT_NE(popup, nullptr);
    harness->stepSeconds(0.5f);
    tap(engine::find(popup->getMainView(), "StillBtn"));
    ASSERT_NE(popup->getChildByName("StillView"), nullptr);
    escape();
    EXPECT_EQ(popup->getChildByName("StillView"), nullptr);
    EXPECT_NE(charaPopup(), nullptr);
    escape();
    EXPECT_EQ(charaPopup(), nullptr);
    // The first two presses were used up by the still view and the popup. If one press reached
    // more than the topmost layer, a room would have been built by now.
    EXPECT_EQ(roomsBuilt, 0) << "one key, one step back";
    escape();
    EXPECT_EQ(roomsBuilt, 1);
}

TEST_F(AlbumSceneTest, TheGridScrollsWithADragThatTouchesNoCellAndWithTheWheel) {
    useCharacters(13);
    data().doneChara = {1, 2, 3};
    enter();
    engine::ScrollView* scroll = album_->getScrollView();
    const float top = scroll->getInnerContainerPosition().y;
    // Three wheel steps move the content by 240, so one step is worth 80. A negative step goes
    // down the grid, which raises the inner container's y.
    scroll->scrollByWheel({0, -3});
    harness->stepSeconds(0.5f);
    EXPECT_NEAR(scroll->getInnerContainerPosition().y, top + 240, 1);

    // A drag that starts on a completed personality scrolls the grid and opens nothing; released moving, it glides on.
    scroll->scrollToTop();
    harness->stepFrames(1);
    engine::TouchDispatcher& touches = engine::TouchDispatcher::getInstance();
    // The second personality is completed in this test, so a plain tap here would open its popup;
    // that makes the missing popup at the end meaningful.
    engine::Vec2 at = testing_support::SceneHarness::centreOf(*cellAt(0, 1));
    touches.touchBegan(at);
    // Six moves of 40 add up to the 240 expected below. A frame passes after each one, so the drag
    // has a speed when the finger lifts.
    for (int frame = 0; frame < 6; ++frame) {
        at.y += 40;
        touches.touchMoved(at);
        harness->stepFrames(1);
    }
    touches.touchEnded(at);
    const float released = scroll->getInnerContainerPosition().y;
    EXPECT_NEAR(released, top + 240, 12);
    harness->stepSeconds(0.3f);
    // Without a finger on the screen the content has to travel over 20 further in the same
    // direction.
    EXPECT_GT(scroll->getInnerContainerPosition().y, released + 20) << "inertia";
    EXPECT_EQ(charaPopup(), nullptr);
}

} // namespace
