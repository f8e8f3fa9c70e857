#pragma once
// The collection screen, reached from the room. Tab 1 is a grid of the
// hero's personalities: completed ones show their thumbnail and open their
// character popup, the others a locked cell that does not react; two fixed
// cells lead to a promotion link and to the free-talk voice. Tab 2 lists the
// chapters: those seen show their title (an at sign breaks it into two
// lines) and offer a replay, the others show "？？？". The selected tab takes
// no touches; switching tabs rebuilds the list. The lists scroll with a
// drag, inertia and the mouse wheel. Back returns to a new room.
//
// Layout "scene/AlbumScene.csb", root named "AlbumScene" with "TabNode"
// ("Tab1", "Tab2"), "BackBtn", "TwBtn" and "ScrollView"; chapter cells from
// "node/AlbumStory.csb". Main thread only.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"

class Character;

class AlbumScene : public engine::Layer {
public:
    /// A scene holding a new AlbumScene; null when it cannot be built.
    static engine::Scene* createScene();
    static AlbumScene* create() { return autoreleaseAfterInit(new AlbumScene()); }
    std::string_view getTypeName() const override { return "AlbumScene"; }

    engine::Node* getMainView() const;
    engine::ScrollView* getScrollView() const;
    const std::vector<engine::RefPtr<engine::Widget>>& getTabs() const { return tabs_; }
    const std::string& getSelectedTab() const { return selectedTab_; }

    /// Fills the scroll view with the personality grid (tab 1).
    void createCharaLayer();
    /// Fills the scroll view with the chapter list (tab 2).
    void createStoryLayer();
    void tabTapAction(engine::Widget* sender, engine::TouchEventType type);

    /// `text` with every `from` replaced by `to`, scanning on after each inserted `to`.
    static std::string strReplace(std::string text, const std::string& from, const std::string& to);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;

protected:
    AlbumScene() = default;
    bool init() override;

private:
    void wireHeaderButtons();
    /// A character, replay or voice popup over the album.
    bool hasOpenPopup() const;
    /// "BackBtn" and Escape: a new room.
    void goBack();
    engine::Button* createCell(int index, const std::string& picture, float containerHeight);
    void addPersonalityCell(const Character& character, int index, float containerHeight, engine::Node* grid);
    void addChapterRow(int row, engine::Node* list, float containerHeight);
    void openCharaPopup(const Character& character);

    engine::Size visibleSize_;
    engine::Vec2 visibleOrigin_;
    engine::Button* tab1_ = nullptr;
    engine::Button* tab2_ = nullptr;
    engine::Button* backBtn_ = nullptr;
    std::vector<engine::RefPtr<engine::Widget>> tabs_;
    std::string selectedTab_ = "Tab1";
    bool selfAdAdded_ = false;
};
