#pragma once
// The hero's room: the hub of the game and its idle and tap loop.
//
// It shows the status header (name, mood, experience bar, face icon), the
// footer and side buttons, the room background, the small hero and the five
// places where bubbles appear; it runs the room's timers (clock of the next
// conversation, daily reset, mood decay, bubble spawning, the idle
// interstitial), reacts to the game state's events and leads to the other
// screens. Entering, leaving and entering again (a conversation pushed over
// the room that pops) is safe to repeat.
//
// Sources: MainScene.cpp (build, entry, exit, timers), MainSceneEvents.cpp
// (event reactions, buttons), MainSceneItems.cpp (bubbles), MainSceneFever.cpp
// (fever), MainSceneLogin.cpp (server account and login). Main thread only.

#include <functional>
#include <string>

#include "engine/layout/Timeline.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"

class Item;
class SdChara;

namespace engine {
class HttpClient;
class HttpResponse;
} // namespace engine

class MainScene : public engine::Layer {
public:
    /// A scene holding a new room as its only child; null when the room cannot be built.
    static engine::Scene* createScene();
    /// Autoreleased; null when the layer cannot be initialised.
    static MainScene* create();

    /// The layout root "MainScene".
    engine::Node* getMainView() const;
    /// The container of the floating point labels.
    engine::Node* getItemLayer() const;
    SdChara* getSdChara() const { return sdChara_; }
    /// The share button's timeline: "count0" to "count2" show the fevers left today.
    engine::Timeline* getShareTimeline() const { return shareTimeline_; }

    // Timers.
    void updateTime(float dt);
    void dailyCountScheduler(float dt);
    void showInterstitialWhenDonotTouchScreen(float dt);
    int getIdleSeconds() const { return idleSeconds_; }

    // Bubbles.
    /// Spawn interval in 0.1 s ticks: 10 in a fever, else 40 / 150 / 200 by mood.
    int getItemInterval() const;
    void createItemLoop(float dt);
    /// Rebuilds the bubbles of the occupied places whose place node is empty.
    void createItem();
    /// Adds up to `count` bubbles for the time away, in free-list order.
    void createItemComeBack(int count);
    int getItemTickCounter() const { return itemTicks_; }
    /// The desktop's Space / Return: taps the bubble of the lowest place that takes a tap, through the
    /// touch dispatch (a popup over the room takes such a tap as it takes the mouse's).
    void tapNextItem();

    // Fever.
    void prepareFever(int cost);
    void startFever(int cost);
    void endFever();

    // Server account (MainSceneLogin.cpp).
    /// Logs in with the stored "UUID", or creates the account first (also called by the tutorial layer when it ends).
    void prepareLogin();
    void createAccount();
    void createAccountComplete(engine::HttpClient* client, engine::HttpResponse* response);
    void login(std::string uuid);
    /// Stores "LoginTime" and shows the login bonus of a positive count.
    void loginComplete(engine::HttpClient* client, engine::HttpResponse* response);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

protected:
    bool init() override;

private:
    MainScene() = default;

    // Build.
    void lookUpNodes();
    void setUpHeader();
    void setUpRoom();
    void createTouchCatcher();
    void onCatcherTouch(engine::TouchEventType type);
    void startIdleTimer();

    // Entry.
    void applyTimeAway();
    void showMoodBand();
    void setFaceIcon(char band);
    void disableButtonsForTutorial();
    /// The tutorial is in a step whose room buttons lead nowhere.
    static bool keepsPlayerInRoom();
    void showAds();
    void registerListeners();
    void attachButtons();
    void scheduleMoodDecay();

    // Events (MainSceneEvents.cpp).
    void showExp();
    void onMoodChanged();
    void onTalkCountChanged();
    void onLevelUp();
    void onMovieFinished();
    void playMoodColor(const std::string& name);
    void playShareCount(int feverCount);
    void setVideoButtonByCount();

    // Buttons.
    void onMovieButton();
    void onAlbumButton();
    void onTalkButton();
    void onShareButton();
    void onConfigButton();

    // Bubbles (MainSceneItems.cpp).
    Item* buildItem(int place);
    void addItemToPlace(Item* item, int place);
    engine::Node* getPlaceNode(int place) const;
    void showPointLabel(Item* item);

    // Fever (MainSceneFever.cpp).
    void openFever(int cost);
    void checkFeverEnd();

    engine::Size visibleSize_;
    engine::Button* movieBtn_ = nullptr;
    engine::Button* albumBtn_ = nullptr;
    engine::Button* talkBtn_ = nullptr;
    engine::Button* shareBtn_ = nullptr;
    engine::Button* configBtn_ = nullptr;
    engine::Text* movieCountLabel_ = nullptr;
    engine::Text* talkCountLabel_ = nullptr;
    engine::Text* moodLabel_ = nullptr;
    engine::Text* timeLabel_ = nullptr;
    engine::LoadingBar* expBar_ = nullptr;
    engine::Node* charaIcon_ = nullptr;
    SdChara* sdChara_ = nullptr;
    engine::Node* moodColor_ = nullptr;
    engine::Timeline* faceTimeline_ = nullptr;
    engine::Timeline* shareTimeline_ = nullptr;
    engine::Timeline* moodColorTimeline_ = nullptr;
    engine::Timeline* moodLabelTimeline_ = nullptr;
    engine::Layout* touchCatcher_ = nullptr;
    int itemTicks_ = 0;
    int idleSeconds_ = 0;
};
