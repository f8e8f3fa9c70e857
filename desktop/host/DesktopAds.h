#pragma once
// The desktop's advertising host classes: the four ad networks, their
// AdBase, the activity's native ad view, the rewarded videos (AdMobVideo)
// and the maker's module (HostZumbraAdModule). Networks are simulated: each
// fills the sizes DesktopAdFill says and reports loaded or failed on the next
// frame through the same native callbacks a phone's networks use.
//
// What an ad would show is drawn over the game's picture as clearly marked
// placeholders, at the positions the calls give: banners, the native view
// and self ads as labelled boxes; interstitials and rewarded videos as a
// full-window overlay with a countdown and a close button (Escape too). A
// video closed before its countdown ends earns nothing; one watched to the
// end calls afterPlayVideo when it closes. Scripted runs have no player:
// overlays close themselves when the countdown ends, or a video at once
// when the options say it is closed early.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/host/DesktopAdFill.h"
#include "engine/base/Ref.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/scene/Node.h"

namespace desktop {

enum class VideoAnswer { Player, Watched, Closed };

struct DesktopAdsOptions {
    DesktopAdFill fill = DesktopAdFill::defaults();
    /// Player: the player closes overlays; Watched / Closed: scripted runs.
    VideoAnswer videoAnswer = VideoAnswer::Watched;
    int interstitialSeconds = 5;
    int videoSeconds = 15;
};

class DesktopAds {
public:
    explicit DesktopAds(DesktopAdsOptions options);
    ~DesktopAds();
    DesktopAds(const DesktopAds&) = delete;
    DesktopAds& operator=(const DesktopAds&) = delete;

    static void registerOn(engine::InProcessHostBridge& bridge, std::shared_ptr<DesktopAds> ads);

    /// The name of the stage node on the running scene.
    static constexpr std::string_view kStageName = "DesktopAds";

    /// The node holding every placeholder, kept on top of the running scene.
    engine::Node* getStage() const { return stage_.get(); }
    /// The placeholder named `name` ("AdMob banner 0", "Native ad", "Self ad", "Overlay"), or null.
    engine::Node* findPlaceholder(const std::string& name) const;
    bool isOverlayShown() const { return overlay_ != nullptr; }
    /// What the overlay's close button does.
    void closeOverlay();

    // The host methods.
    engine::HostObjectPtr createBanner(const std::string& network, int size);
    void setViewPosition(const engine::HostObjectPtr& view, float x, float y);
    void showBanner(const std::string& network, int size, bool shown);
    void createInterstitial(const std::string& network);
    bool showInterstitial(const std::string& network);
    void loadNativeAds();
    void showNativeAd(bool shown);
    bool hasVideo() const;
    bool showVideo(const std::string& videoNetwork);
    engine::HostObjectPtr createSelfAd(const std::string& name, float width, float height);
    void showMakerInterstitial();

private:
    class View;
    enum class OverlayKind { Interstitial, Video };

    /// The network's load report for `size`, on the next frame.
    void reportLoad(const std::string& network, int size);
    void later(std::function<void()> action);
    void keepOnTop();
    engine::Node* makePlaceholder(const std::string& name, engine::Size size, const std::string& caption);
    void showOverlay(OverlayKind kind, const std::string& title);
    void tickOverlay();
    void updateOverlayText();

    DesktopAdsOptions options_;
    engine::RefPtr<engine::Node> stage_;
    std::map<std::string, bool> loaded_;
    std::map<std::string, bool> interstitialReady_;
    bool makerInterstitialReady_ = false;
    engine::Node* overlay_ = nullptr;
    OverlayKind overlayKind_ = OverlayKind::Interstitial;
    int secondsLeft_ = 0;
    long laterCount_ = 0;
    long selfAds_ = 0;
};

} // namespace desktop
