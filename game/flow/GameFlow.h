#pragma once
// The game's screen flow: builds every scene, layer and popup one screen
// opens for another and makes the ad and share calls the screens ask for.
// Every move goes through its row of the screen graph (ScreenGraph.h), which
// also records that it was taken. Main thread only.

#include <array>
#include <vector>

#include "game/app/ScreenFlow.h"
#include "game/flow/ScreenGraph.h"

namespace engine {
class Scene;
}

class GameFlow : public ScreenFlow {
public:
    void downloadToChapter() override;
    void downloadToRoom() override;

    void roomToChapter() override;
    void tutorialToChapter() override;
    bool pushTalk() override;
    void roomToAlbum() override;
    void roomToSettings() override;
    void loginBonusToVoice(const std::string& file) override;
    void openShareLayer(engine::Node* mainView) override;
    void openVideoPopup(engine::Node* mainView) override;
    void addTutorialLayer(engine::Node* room) override;
    void addReviewPopup(engine::Node* room) override;
    void addSecondRoundLayer(engine::Node* room) override;
    void addMovieFinishPopup(engine::Node* room) override;

    void chapterToRoom() override;
    void chapterToNextLap(const std::function<void()>& onceBuilt) override;
    engine::Node* storyTutorialOverlay() override;
    void talkToRoom() override;
    void talkToVideoOffer() override;
    void talkHomeToRoom() override;
    void videoOfferToRoom() override;
    void voiceToRoom() override;
    void specialToBelow() override;

    void albumToRoom() override;
    void settingsToRoom() override;
    bool albumToReplay(const std::string& file) override;
    bool albumToSpecialScene(const std::string& file) override;

    bool isVideoReady() override;
    void showVideo() override;
    void showBannerBottom() override;
    void showInterstitial() override;
    void showIdleInterstitial() override;
    void showMakerInterstitial() override;
    engine::Node* createSelfAd() override;
    void showSelfAd() override;
    void hideSelfAd() override;
    void showNativeAd() override;
    void hideNativeAd() override;
    void countAdPacing(std::string_view kind) override;
    void saveAdCounts() override;

    void initShareBridges() override;
    void tweetText(engine::Node* popup, const std::string& text, std::string_view kind) override;
    void saveImage(const std::string& path) override;

    /// The rows taken since this flow was made, in the table's order.
    std::vector<screen_graph::Step> taken() const;

private:
    /// Shows `next` as `step`'s row says (a pop shows the scene below instead); false, and nothing
    /// taken, without a scene.
    bool take(screen_graph::Step step, engine::Scene* next);
    /// Adds `layer` over `parent` as `step`'s overlay; false, and nothing taken, without either.
    bool overlay(screen_graph::Step step, engine::Node* parent, engine::Node* layer);

    std::array<bool, screen_graph::kTransitions.size()> taken_{};
};
