#pragma once
// The settings: the player's name (what the scripts put in place of
// "##YOUR_NAME##"), on/off switches for voices, music and effects and for
// the two kinds of local notification, the rules page, the studio's page
// and the way back to the room. Each switch is a pair of buttons under its
// channel node ("Sound/Bgm/OnBtn", "Push/Movie/OffBtn"...): the side that is
// set is dimmed and takes no touches; tapping the other side swaps them and
// stores the value at once (music mutes or resumes at once). The names of
// the channel and group nodes are what the switch logic reads.
//
// Layout "scene/ConfigScene.csb", root named "ConfigScene". The buttons are
// live once the enter transition has finished. Main thread only.

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/EditBoxDelegate.h"

class ConfigScene : public engine::Layer, public engine::EditBoxDelegate {
public:
    /// A scene holding a new ConfigScene; null when it cannot be built.
    static engine::Scene* createScene();
    static ConfigScene* create() { return autoreleaseAfterInit(new ConfigScene()); }
    std::string_view getTypeName() const override { return "ConfigScene"; }

    /// The layout root "ConfigScene" (null before the scene is entered).
    engine::Node* getMainView() const;
    engine::EditBox* getNameEditBox() const { return nameEditBox_; }

    /// Stores the typed name, or refuses an empty one with the "fail" message.
    void setUserName();
    /// Opens the rules page in the browser.
    void showRule();
    /// A tap on an "OnBtn" or "OffBtn" of a switch.
    void toggleBtn(engine::Ref* sender);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;

protected:
    ConfigScene() = default;
    bool init() override;

private:
    void buildView();
    void setTitles();
    void lookUpButtons();
    void showSwitches();
    void createNameEditBox();
    void wireButtons();
    /// "BackBtn" and Escape: a new room.
    void goBack();

    bool built_ = false;
    bool wired_ = false;
    engine::Button* backBtn_ = nullptr;
    engine::Button* twBtn_ = nullptr;
    engine::Button* nameChangeBtn_ = nullptr;
    engine::Button* ruleBtn_ = nullptr;
    /// On and off buttons of every switch, in the order of kSwitches.
    engine::Button* onBtns_[5] = {};
    engine::Button* offBtns_[5] = {};
    engine::EditBox* nameEditBox_ = nullptr;
};
