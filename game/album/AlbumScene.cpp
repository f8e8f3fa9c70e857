/*
 * Runs the album screen: a character grid and a chapter list that share one scroll view, switched
 * by two tabs. init() loads the layout, wires the buttons and builds the grid; a tab tap empties
 * the scroll view and builds the other content from DataManager. Cells open popups, and leaving
 * goes through goBack(), which reports an ad-pacing event before asking for the room. The self ad
 * follows the scene's life: created hidden on the first entry, shown once a transition has
 * finished, and hidden when the album is left or a character popup opens.
 */
#include "game/album/AlbumScene.h"

#include <algorithm>

#include "engine/layout/LayoutLoader.h"
#include "engine/platform/Analytics.h"
#include "engine/render/UrlOpener.h"
#include "engine/scene/Director.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ModalLayer.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Text.h"
#include "game/album/AlbumConfig.h"
#include "game/album/CharaPopupLayer.h"
#include "game/album/StoryPopupLayer.h"
#include "game/album/VoicePopupLayer.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/LanguageManager.h"
#include "game/app/ScreenFlow.h"
#include "game/state/DataManager.h"

namespace {

namespace cfg = album_config;

constexpr engine::Color3B kWhite{255, 255, 255};

void playButtonSound() { CustomAudioManager::getInstance().play(audio_channels::kButton, ""); }

void openPromotion() { engine::UrlOpener::open(std::string(cfg::kPromotionUrl)); }

/// Sets the captions the layout leaves to the language files.
void setCaption(engine::Node* view, std::string_view path, std::string_view key) {
    // A missing node and a node of another type both give null here, and the layout's own text
    // stays.
    if (auto* text = dynamic_cast<engine::Text*>(view->findNode(path)))
        text->setString(LanguageManager::getString(key));
}

} // namespace

engine::Scene* AlbumScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    AlbumScene* album = AlbumScene::create();
    // Either part failing gives null, so callers have to check the result before showing the
    // scene.
    if (!scene || !album) return nullptr;
    scene->addChild(album);
    return scene;
}

bool AlbumScene::init() {
    if (!Layer::init()) return false;
    engine::Analytics::get().logScreenView("10AlbumScene");

    engine::Node* view = engine::LayoutLoader::createNode(cfg::kAlbumLayout);
    // getMainView() finds the view by this name. Naming and adding it must come before
    // wireHeaderButtons() and createCharaLayer(), which both look it up that way.
    view->setName(std::string(cfg::kAlbumRootName));
    addChild(view);
    visibleSize_ = engine::Director::getInstance().getVisibleSize();
    visibleOrigin_ = engine::Director::getInstance().getVisibleOrigin();
    setCaption(view, "Title", "album_title");
    setCaption(view, "TabNode/Tab1/Label", "album_tab_chara");
    setCaption(view, "TabNode/Tab2/Label", "album_tab_story");

    tab1_ = engine::find<engine::Button>(view, "TabNode/Tab1");
    tab2_ = engine::find<engine::Button>(view, "TabNode/Tab2");
    backBtn_ = engine::find<engine::Button>(view, "BackBtn");
    // Sets by hand the state a tap on Tab1 would leave: the chosen tab takes no touches and the
    // other one is tinted as idle. It has to agree with the grid built at the end of init().
    selectedTab_ = "Tab1";
    if (tab1_) tab1_->setTouchEnabled(false);
    if (tab2_) tab2_->setColor(cfg::kIdleTabColor);

    // Needs backBtn_, so it comes after the lookups above.
    wireHeaderButtons();
    if (engine::Node* tabNode = engine::find(view, "TabNode")) {
        for (engine::Node* child : tabNode->getChildren()) {
            auto* tab = dynamic_cast<engine::Widget*>(child);
            // Children of the tab bar that are not widgets cannot be tapped and are passed over.
            if (!tab) continue;
            tabs_.emplace_back(tab);
            tab->addTouchEventListener(
                [this](engine::Widget* sender, engine::TouchEventType type) { tabTapAction(sender, type); });
        }
    }
    createCharaLayer();
    listen(std::string(engine::key_commands::kBack), [this](const engine::CustomEvent&) {
        // The key counts only while the album is the running scene, no transition is under way and
        // no popup is open. Without the transition test, a second press during the fade could
        // report the pacing event and ask for the room again.
        if (isRunning() && !engine::Director::getInstance().isInTransition() && !hasOpenPopup()) goBack();
    });
    return true;
}

// Looks in two places because popups have two parents: the character popup hangs by name under the
// main view, while the free-talk and chapter popups are added to this layer itself.
bool AlbumScene::hasOpenPopup() const {
    engine::Node* view = getMainView();
    if (view && view->getChildByName(cfg::kCharaPopupName)) return true;
    for (engine::Node* child : getChildren())
        if (dynamic_cast<engine::ModalLayer*>(child)) return true;
    return false;
}

// Shared by the back button and the back key, so both ways out report the same pacing event.
void AlbumScene::goBack() {
    screenFlow().countAdPacing(cfg::kAdPacingAlbum);
    screenFlow().albumToRoom();
}

void AlbumScene::wireHeaderButtons() {
    engine::Node* view = getMainView();
    engine::addButtonFeedback(engine::find<engine::Button>(view, "TwBtn"),
                              [] { engine::UrlOpener::open(std::string(cfg::kStudioPageUrl)); });
    engine::addButtonFeedback(
        backBtn_, [this] { goBack(); }, engine::ButtonFeedbackScale::Back);
}

engine::Node* AlbumScene::getMainView() const { return getChildByName(cfg::kAlbumRootName); }

// Looked up anew on each call and may be null, so callers test the result before using it.
engine::ScrollView* AlbumScene::getScrollView() const {
    return engine::find<engine::ScrollView>(getMainView(), "ScrollView");
}

// ---- Entry and exit --------------------------------------------------------------

void AlbumScene::onEnter() {
    Layer::onEnter();
    // Stands before the early return below, so the album music is also started again after a
    // special scene has covered the album.
    CustomAudioManager::getInstance().play(audio_channels::kBgm, cfg::kAlbumMusic);
    // Entered again when a special scene pushed over the album pops: one ad node is enough.
    if (selfAdAdded_) return;
    // Set before the ad is requested: if no node comes back, later entries do not ask again.
    selfAdAdded_ = true;
    if (engine::Node* ad = screenFlow().createSelfAd()) addChild(ad);
    // Keeps the ad out of sight during the entry transition; onEnterTransitionDidFinish() shows
    // it.
    screenFlow().hideSelfAd();
}

void AlbumScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    engine::Node* view = getMainView();
    // The popup can already be open here, when a special scene started from it has ended. The ad
    // then stays hidden.
    if (view && !view->getChildByName(cfg::kCharaPopupName)) screenFlow().showSelfAd();
}

void AlbumScene::onExitTransitionDidStart() {
    Layer::onExitTransitionDidStart();
    // Hides the ad as the exit transition starts, so that it does not stay on screen through the
    // fade to the next scene.
    screenFlow().hideSelfAd();
    CustomAudioManager::getInstance().stop(audio_channels::kVoice);
}

// ---- Tabs ------------------------------------------------------------------------

void AlbumScene::tabTapAction(engine::Widget* sender, engine::TouchEventType type) {
    if (!sender) return;
    switch (type) {
    case engine::TouchEventType::Began:
        // The pressed tab takes the selected colour at once. The tab already selected has its
        // touches disabled, so the sender is an idle tab, and a cancelled touch can simply give it
        // the idle colour back.
        sender->setColor(kWhite);
        playButtonSound();
        break;
    case engine::TouchEventType::Canceled:
        sender->setColor(cfg::kIdleTabColor);
        break;
    case engine::TouchEventType::Ended: {
        for (const auto& tab : tabs_) {
            // selectedTab_ still holds the previous tab's name here, which is how the loop finds
            // the one tab to release. It may be overwritten only after the loop.
            if (tab.get() == sender || tab->getName() != selectedTab_) continue;
            tab->setTouchEnabled(true);
            tab->setColor(cfg::kIdleTabColor);
        }
        selectedTab_ = sender->getName();
        // Blocks repeated taps on the open tab, which would rebuild the same content.
        sender->setTouchEnabled(false);
        // Grid and chapter list both go into this container, so the old one has to leave before
        // the new one is built, or they would overlap.
        if (engine::ScrollView* scroll = getScrollView()) scroll->getInnerContainer()->removeAllChildren();
        if (selectedTab_ == "Tab1")
            createCharaLayer();
        else if (selectedTab_ == "Tab2")
            createStoryLayer();
        break;
    }
    default:
        break;
    }
}

// ---- Personality grid ------------------------------------------------------------

namespace {

/// Names a cell on the name plate its picture leaves at its foot.
void labelCell(engine::Node* cell, std::string name) {
    engine::Text* label = engine::Text::create(std::move(name), std::string(cfg::kNameFont), cfg::kCellNameFontSize);
    label->setTextColor(cfg::kCellNameColor);
    // The x of 114.5 is half the cell width of 229, which centres the name.
    label->setPosition(cfg::kCellNamePosition);
    cell->addChild(label);
}

} // namespace

// Turns a slot number into a cell, filling rows of three from the top left. Index 4 is column 1,
// row 1: x is 114.5 + 229 = 343.5, and y is the container height minus 177 + 354 = 531. The caller
// adds the cell to the grid.
engine::Button* AlbumScene::createCell(int index, const std::string& picture, float containerHeight) {
    engine::Button* cell = engine::Button::create(picture, picture);
    // Together with the next line this gives the cell the grid's fixed size, whatever size its
    // picture has.
    cell->ignoreContentAdaptWithSize(false);
    cell->setContentSize({cfg::kCellWidth, cfg::kCellHeight});
    const int column = index % cfg::kCellsPerRow;
    const int row = index / cfg::kCellsPerRow;
    cell->setPosition(cfg::kCellWidth / 2 + cfg::kCellWidth * static_cast<float>(column),
                      containerHeight - (cfg::kCellHeight / 2 + cfg::kCellHeight * static_cast<float>(row)));
    return cell;
}

void AlbumScene::createCharaLayer() {
    engine::ScrollView* scroll = getScrollView();
    if (!scroll) return;
    const DataManager& data = DataManager::getInstance();
    const int count = static_cast<int>(data.characters.size());
    // Slots needed are the characters plus two fixed cells. Eight characters make 10 slots and 10
    // / 3 + 1 = 4 rows. When the slots fill their rows exactly, one empty row follows: seven
    // characters make 9 slots and also 4 rows.
    const int rows = (count + 2) / cfg::kCellsPerRow + 1;
    const engine::Size size{static_cast<float>(rows) * cfg::kCellWidth, static_cast<float>(rows) * cfg::kCellHeight};

    engine::Layout* grid = engine::Layout::create();
    grid->setName(std::string(cfg::kGridName));
    grid->setContentSize(size);
    scroll->setInnerContainerSize(size);
    // Read back from the scroll view instead of taken from size, because cells are placed downward
    // from the container's real top edge.
    const float height = scroll->getInnerContainerSize().height;

    engine::Button* promotion = createCell(1, std::string(cfg::kPromotionCell), height);
    engine::addButtonFeedback(promotion, openPromotion);
    labelCell(promotion, LanguageManager::getString("album_cell_promotion"));
    grid->addChild(promotion);

    engine::Button* freeTalk = createCell(2, std::string(cfg::kFreeTalkCell), height);
    engine::addButtonFeedback(
        freeTalk,
        [this] {
            // Goes on the layer and not under the main view, so hasOpenPopup() meets it among the
            // layer's children. A null popup adds nothing.
            if (VoicePopupLayer* popup = VoicePopupLayer::create(std::string(cfg::kFreeTalkVoice)))
                addChild(popup, cfg::kVoicePopupZOrder);
        },
        engine::ButtonFeedbackScale::Normal, engine::ButtonFeedbackSound::Silent);
    labelCell(freeTalk, LanguageManager::getString("album_cell_free_talk"));
    grid->addChild(freeTalk);

    // While no character is completed, not even locked cells are shown; the grid holds only the
    // promotion and free-talk cells.
    if (!data.doneChara.empty()) {
        // Slots 1 and 2 belong to the fixed cells, so character 0 takes slot 0, character 1 takes
        // slot 3 and character 2 takes slot 4.
        for (int k = 0; k < count; ++k)
            addPersonalityCell(data.characters[static_cast<std::size_t>(k)], k == 0 ? 0 : k + 2, height, grid);
    }
    scroll->addChild(grid);
}

void AlbumScene::addPersonalityCell(const Character& character, int index, float containerHeight, engine::Node* grid) {
    const std::vector<int>& done = DataManager::getInstance().doneChara;
    // Completion is matched by character id and not by position in the list.
    const bool completed = std::find(done.begin(), done.end(), character.getId()) != done.end();
    if (!completed) {
        engine::Button* locked = createCell(index, std::string(cfg::kLockedCell), containerHeight);
        // A locked cell gets no tap action and takes no touches; it shows the placeholder title at
        // about half opacity, 128 of 255.
        locked->setTouchEnabled(false);
        locked->setOpacity(cfg::kLockedOpacity);
        labelCell(locked, std::string(cfg::kLockedTitle));
        grid->addChild(locked);
        return;
    }
    engine::Button* cell =
        createCell(index, std::string(cfg::kThumbnailFolder) + character.getThumbnail(), containerHeight);
    labelCell(cell, character.getName());
    // The tap keeps the id, not a reference into the characters list, which would dangle if the
    // list were rebuilt. The character is looked up again at the tap, and an id no longer found
    // opens nothing.
    const int id = character.getId();
    engine::addButtonFeedback(cell, [this, id] {
        for (const Character& c : DataManager::getInstance().characters)
            if (c.getId() == id) return openCharaPopup(c);
    });
    grid->addChild(cell);
}

void AlbumScene::openCharaPopup(const Character& character) {
    engine::Node* view = getMainView();
    // A second popup over the first would leave the first's listeners answering shares.
    if (!view || view->getChildByName(cfg::kCharaPopupName)) return;
    CharaPopupLayer* popup = CharaPopupLayer::create(&character);
    if (!popup) return;
    // This name is what the duplicate check above, hasOpenPopup() and onEnterTransitionDidFinish()
    // search for, so it must be set for the popup to be noticed.
    popup->setName(std::string(cfg::kCharaPopupName));
    view->addChild(popup, cfg::kPopupZOrder);
    screenFlow().hideSelfAd();
}

// ---- Chapter list ----------------------------------------------------------------

void AlbumScene::createStoryLayer() {
    engine::ScrollView* scroll = getScrollView();
    if (!scroll) return;
    // Loaded only to measure the row button, since the container must be sized before the rows are
    // built. Without the button the size is zero.
    engine::Node* probe = engine::LayoutLoader::createNode(cfg::kChapterCellLayout);
    engine::Node* probeButton = probe ? engine::find(probe, "ItemBtn") : nullptr;
    const engine::Size cell = probeButton ? probeButton->getContentSize() : engine::Size{};
    // One row more than there are chapters, for the promotion banner on top.
    const int rows = static_cast<int>(DataManager::getInstance().storyLists.size()) + 1;
    // Each row takes its height plus a gap of 5, and the final 25 makes room for the downward
    // shift of the chapter rows. With a cell height of 100 and 3 rows the height is 5 + 315 + 25 =
    // 345.
    const engine::Size size{5 + static_cast<float>(rows) * (cell.width + 5),
                            5 + static_cast<float>(rows) * (cell.height + 5) + 25};

    engine::Layout* list = engine::Layout::create();
    list->setName(std::string(cfg::kGridName));
    list->setContentSize(size);
    scroll->setInnerContainerSize(size);
    const float height = scroll->getInnerContainerSize().height;

    // The language file supplies the picture's path here, not a caption, so the banner can differ
    // by language.
    const std::string banner = LanguageManager::getString("btn_story");
    engine::Button* first = engine::Button::create(banner, banner);
    first->ignoreContentAdaptWithSize(false);
    first->setContentSize(cell);
    // Shifted down by 15 while chapter rows are shifted by 25, which widens the gap below the
    // banner from 5 to 15.
    first->setPosition(5 + cell.width / 2, height - (5 + cell.height / 2) - 15);
    engine::addButtonFeedback(first, openPromotion);
    list->addChild(first);

    // Starts at 1 because the banner occupies row 0.
    for (int row = 1; row < rows; ++row)
        addChapterRow(row, list, height);
    scroll->addChild(list);
}

void AlbumScene::addChapterRow(int row, engine::Node* list, float containerHeight) {
    const DataManager& data = DataManager::getInstance();
    // Row 1 shows chapter 0, so `row` must lie between 1 and the number of chapters.
    const StoryList& chapter = data.storyLists[static_cast<std::size_t>(row - 1)];
    engine::Node* cellLayout = engine::LayoutLoader::createNode(cfg::kChapterCellLayout);
    auto* button = cellLayout ? engine::find<engine::Button>(cellLayout, "ItemBtn") : nullptr;
    // A layout without the button skips this chapter only. Rows are placed by number, so the
    // others do not move up.
    if (!button) return;
    // Holds the button between leaving its layout and joining the list; without this reference,
    // removing it from its parent could destroy it.
    engine::RefPtr<engine::Button> keep(button);
    button->removeFromParent(false);

    const engine::Size cell = button->getContentSize();
    // With a cell height of 100, row 2 has its centre 55 + 210 + 25 = 290 below the top. Its lower
    // edge is then at 340, which leaves 5 of the 345 computed for three rows.
    button->setPosition(5 + cell.width / 2,
                        containerHeight - (5 + cell.height / 2 + (cell.height + 5) * static_cast<float>(row)) - 25);
    // Lets a colour set on the button also tint the labels inside it.
    button->setCascadeColorEnabled(true);
    auto* name = engine::find<engine::Text>(button, "ItemNameLabel");
    if (name) {
        name->enableOutline(cfg::kChapterOutline, cfg::kChapterOutlineSize);
        name->setLineHeight(cfg::kChapterLineHeight);
    }
    if (auto* number = engine::find<engine::Text>(button, "ChapterLabel")) number->setString(chapter.getNo());

    // A chapter counts as seen when its file name is in doneStory; the title plays no part.
    const bool seen =
        std::find(data.doneStory.begin(), data.doneStory.end(), chapter.getFileName()) != data.doneStory.end();
    // Copied for the tap action, which may run long after the chapter reference of this call is
    // gone.
    const std::string file = chapter.getFileName();
    engine::addButtonFeedback(button, [this, file] {
        if (StoryPopupLayer* popup = StoryPopupLayer::create(file)) addChild(popup, cfg::kPopupZOrder);
    });
    if (seen) {
        // Titles mark their line breaks with "@".
        if (name) name->setString(strReplace(chapter.getTitle(), "@", "\n"));
    } else {
        if (name) name->setString(std::string(cfg::kLockedTitle));
        // The tap action was attached above for locked rows too; switching touches off is what
        // keeps it from running. The chapter number stays readable, and only the title is
        // replaced.
        button->setTouchEnabled(false);
        button->setOpacity(cfg::kLockedOpacity);
    }
    list->addChild(button);
}

std::string AlbumScene::strReplace(std::string text, const std::string& from, const std::string& to) {
    // An empty `from` would match at every position, so the text is returned as it came.
    if (from.empty()) return text;
    // Continues behind the inserted text, so a `to` that contains `from` is not replaced again.
    // AlbumPopupLayer::strReplace differs: it normally searches from the start each time.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
