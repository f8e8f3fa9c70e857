#pragma once
// Where the room reaches screens and services that live in other
// subsystems: one function each, so that wiring a screen when it is built
// is a one-line change here. A target that does not exist yet logs one line
// naming it and does nothing else.
// Main thread only.

namespace engine {
class Node;
}

namespace room_links {

// Screens. Scene changes fade through white over 2.0 s.
/// Replaces the room with the story scene of the next chapter ("STORY", no name).
void replaceWithStory();
/// Pushes the talk scene over the room; returns false when there is none to push.
bool pushTalk();
void replaceWithAlbum();
void replaceWithConfig();
/// Takes the screenshot to share (DataManager::setScreenShot), then opens the
/// share layer over the room's main view (z-order 10000).
void openShareLayer(engine::Node* mainView);
/// The video popup ("MoviePopup") over the room's main view (z-order 10000).
void openMoviePopup(engine::Node* mainView);
void addTutorialLayer(engine::Node* scene);
void addReviewPopup(engine::Node* scene);
void addSecondRoundLayer(engine::Node* scene);
void addMovieFinishPopup(engine::Node* scene);

// Advertising.
bool isMovieReady();
void showBannerBottom();
void showInterstitial();
/// The maker's self-ad node added to `scene`, hidden at once.
void addHiddenSelfAd(engine::Node* scene);
void hideSelfAd();
void showNativeAd();
void hideNativeAd();
void showVideo();
/// The network interstitial shown after a minute without touches.
void showIdleInterstitial();

} // namespace room_links
