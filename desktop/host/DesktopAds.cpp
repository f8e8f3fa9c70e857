/*
 * Answers the ad calls the game makes through the in-process bridge, drawing placeholders on one
 * stage node that follows the running scene. registerOn binds the host methods to a shared
 * DesktopAds. Creating a banner, interstitial or native ad records whether the network fills that
 * size, and the network's callback goes out afterwards through later(). The matching show calls
 * read the recorded flags, so creation has to come first. Interstitials and rewarded videos share
 * a single overlay: showOverlay starts a countdown, tickOverlay runs it down, and closeOverlay
 * ends it and sends the reward callback for a watched video.
 */
#include "desktop/host/DesktopAds.h"

#include <climits>

#include "engine/base/Log.h"
#include "engine/host/HostCallbacks.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/KeyCommands.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "game/app/HostClasses.h"

namespace desktop {
namespace {

// Above everything a screen puts on itself, as a phone's ad views lie over the game's view.
constexpr int kStageZOrder = INT_MAX - 1;
// A thin frame over a faint wash with a small label: it shows the team where a phone's ad view
// stands without hiding the game below it.
constexpr engine::Color4B kPlaceholderWash{120, 130, 150, 40};
constexpr engine::Color4B kPlaceholderFrame{90, 100, 125, 200};
constexpr engine::Color4B kPlaceholderText{70, 78, 100, 255};
constexpr float kFrameWidth = 2;
constexpr float kPlaceholderCaptionSize = 16;
constexpr float kPlaceholderCaptionInset = 8;
constexpr engine::Color4B kOverlayFill{20, 20, 28, 240};
constexpr engine::Color4B kOverlayText{255, 255, 255, 255};

// Ties a network's short name to its host class and callbacks. reportLoad picks the callback from
// here, and registerOn walks the same rows to bind the methods.
struct NetworkInfo {
    std::string_view hostClass;
    std::string_view name;   ///< for the fill and the captions
    std::string_view loaded; ///< the load callback
    std::string_view failed; ///< the failure callback
    // False for nend, whose failure callback is invoked without arguments; the other networks are
    // told which size failed.
    bool failureTakesSize;
};

// The names double as keys: they are matched against the fill list and built into banner
// placeholder names. registerOn also compares against "nend" and "applovin" literally, so a rename
// here has to be made there too.
constexpr NetworkInfo kNetworkInfo[] = {
    {host_class::kAdMob, "admob", "onAdLoaded", "onAdFailedToLoad", true},
    {host_class::kFacebookAds, "facebook", "onAdLoaded", "onError", true},
    {host_class::kAppLovin, "applovin", "onAdLoaded", "onError", true},
    {host_class::kNend, "nend", "onReceiveAd", "onFailedToReceiveAd", false},
};

// Gives null for a name outside the table. The result points into static data, so reportLoad can
// keep it in a queued action.
const NetworkInfo* infoOf(std::string_view network) {
    for (const NetworkInfo& info : kNetworkInfo)
        if (info.name == network) return &info;
    return nullptr;
}

/// Banner sizes in design points: a phone's 320 x 50 and 300 x 250 at two points per dp.
engine::Size bannerSize(int size) { return size == 1 ? engine::Size{600, 500} : engine::Size{640, 100}; }

// One string serves as the key in loaded_ and as the box's node name, for example "admob banner
// 0". Native ads use the key "applovin banner 3" in loaded_, while their box is named "Native ad".
std::string bannerName(const std::string& network, int size) { return network + " banner " + std::to_string(size); }

// Text for the log and the box labels; no decision depends on it. Values other than 0, 1 and 2
// read as native ads.
std::string sizeName(int size) {
    switch (size) {
    case 0:
        return "footer banner";
    case 1:
        return "rectangle banner";
    case 2:
        return "interstitial";
    default:
        return "native ads";
    }
}

/// The four thin edges of a placeholder's frame.
void addFrame(engine::Node& box) {
    // The edges are computed once from the current content size, so the box must have its final
    // size before this call.
    const engine::Size size = box.getContentSize();
    // For a 640 x 100 box the top edge starts at y = 98 and the right edge at x = 638, so the
    // frame lies inside the box and adds nothing to its size.
    const engine::Rect edges[] = {{{0, 0}, {size.width, kFrameWidth}},
                                  {{0, size.height - kFrameWidth}, {size.width, kFrameWidth}},
                                  {{0, 0}, {kFrameWidth, size.height}},
                                  {{size.width - kFrameWidth, 0}, {kFrameWidth, size.height}}};
    for (const engine::Rect& edge : edges) {
        engine::Node* line = engine::Node::create();
        line->setPosition(edge.origin.x, edge.origin.y);
        line->setContentSize(edge.size);
        line->setFillColor(kPlaceholderFrame);
        box.addChild(line);
    }
}

engine::Text* caption(const std::string& text, float size, engine::Color4B color) {
    engine::Text* label = engine::Text::create(text, "", size);
    label->setTextColor(color);
    return label;
}

// A missing argument or one of another type gives 0. get_if matches the exact type, so an int sent
// where a float is expected also counts as missing.
float floatArgument(std::span<const engine::HostValue> arguments, std::size_t index) {
    const float* value = index < arguments.size() ? std::get_if<float>(&arguments[index]) : nullptr;
    return value ? *value : 0.0f;
}
// The fallback is -1 because 0 is a real size, the footer banner.
int intArgument(std::span<const engine::HostValue> arguments, std::size_t index) {
    const int* value = index < arguments.size() ? std::get_if<int>(&arguments[index]) : nullptr;
    return value ? *value : -1;
}
std::string stringArgument(std::span<const engine::HostValue> arguments, std::size_t index) {
    const auto* value = index < arguments.size() ? std::get_if<std::string>(&arguments[index]) : nullptr;
    return value ? *value : std::string();
}

} // namespace

/// A host view: names its placeholder; a self ad's placeholder goes with it.
class DesktopAds::View : public engine::InProcessHostObject {
public:
    View(engine::Node* placeholder, bool removeWithView) : placeholder_(placeholder), removeWithView_(removeWithView) {}
    // Runs when the last shared pointer to the view goes. Banner views leave their box on the
    // stage, since createBanner finds it again by name for the next view.
    ~View() override {
        if (removeWithView_ && placeholder_) placeholder_->removeFromParent();
    }
    engine::Node* getPlaceholder() const { return placeholder_.get(); }
    bool loaded = false;
    // Kept apart from loaded so that setVisible and load may come in either order: a self ad made
    // visible before it loads appears once load is called.
    bool wanted = false;

    // Has to follow each change of loaded or wanted, as the node is not told otherwise. Banners
    // bypass this and are switched by showBanner.
    void update() {
        if (placeholder_) placeholder_->setVisible(loaded && wanted);
    }

private:
    // The view holds its own reference, so the node stays valid for the self ad's methods even if
    // it has been taken off the stage.
    engine::RefPtr<engine::Node> placeholder_;
    bool removeWithView_;
};

DesktopAds::DesktopAds(DesktopAdsOptions options) : options_(std::move(options)) {
    stage_.reset(engine::Node::create());
    stage_->setName(std::string(kStageName));
    // Repeated rather than done once, because the running scene can change and there may be none
    // yet when this object is built.
    engine::Director::getInstance().getScheduler().schedule([this](float) { keepOnTop(); }, this, 0,
                                                            "desktop-ads-on-top", false);
}

DesktopAds::~DesktopAds() {
    // The scheduled lambdas capture this, so they must be dropped before the members go. It covers
    // the stage check, the countdown and actions still waiting from later(), which share this
    // object as their target.
    engine::Director::getInstance().getScheduler().unscheduleAllForTarget(this);
    if (stage_) stage_->removeFromParent();
}

void DesktopAds::keepOnTop() {
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    // Without a running scene the stage stays where it is until a later pass finds one.
    if (!scene || stage_->getParent() == scene) return;
    // The same stage moves from scene to scene, carrying its placeholders and an open overlay
    // along. stage_ holds a reference, so the node survives the moment between its two parents.
    stage_->removeFromParent(false);
    scene->addChild(stage_.get(), kStageZOrder);
}

// Runs the action once from the scheduler instead of inside the caller. The counter gives each
// action its own key, such as desktop-ads-later-1 and desktop-ads-later-2, so several can wait at
// the same time.
void DesktopAds::later(std::function<void()> action) {
    engine::Director::getInstance().getScheduler().schedule([action = std::move(action)](float) { action(); }, this, 0,
                                                            "desktop-ads-later-" + std::to_string(++laterCount_), false,
                                                            0);
}

// Looks at the stage's direct children alone, so nodes inside a box or the overlay, such as
// "Countdown", are not found here.
engine::Node* DesktopAds::findPlaceholder(const std::string& name) const {
    for (engine::Node* child : stage_->getChildren())
        if (child->getName() == name) return child;
    return nullptr;
}

// The box belongs to the stage once added, and the returned pointer does not own it. Callers set
// its anchor and position.
engine::Node* DesktopAds::makePlaceholder(const std::string& name, engine::Size size, const std::string& text) {
    engine::Node* box = engine::Node::create();
    box->setName(name);
    box->setContentSize(size);
    box->setFillColor(kPlaceholderWash);
    addFrame(*box);
    engine::Text* label = caption("AD · " + text, kPlaceholderCaptionSize, kPlaceholderText);
    label->setAnchorPoint({0, 1});
    label->setPosition(kPlaceholderCaptionInset, size.height - kPlaceholderCaptionInset);
    box->addChild(label);
    // Starts hidden, as creating an ad does not show it: a show call, or a self ad's load and
    // setVisible, makes it appear.
    box->setVisible(false);
    stage_->addChild(box);
    return box;
}

// Decides the outcome at once but reports it later, so the game has its create call's result
// before the callback arrives. A name outside the table is dropped without a log line or callback.
void DesktopAds::reportLoad(const std::string& network, int size) {
    const NetworkInfo* info = infoOf(network);
    if (!info) return;
    const bool fills = options_.fill.fills(network, size);
    // Written before the callback goes out, so a show call made in the same frame already sees the
    // result.
    loaded_[bannerName(network, size)] = fills;
    engine::logInfo("desktop ads: " + network + " " + (fills ? "fills" : "has nothing for") + " the " + sizeName(size));
    later([info, fills, size] {
        const std::string hostClass(info->hostClass);
        // A success passes the size for every network; a failure does so where failureTakesSize is
        // set. An unfilled admob size 0 calls onAdFailedToLoad with 0, while an unfilled nend
        // banner calls onFailedToReceiveAd with nothing.
        if (fills || info->failureTakesSize) {
            const engine::HostValue arguments[] = {size};
            engine::HostCallbacks::getInstance().invoke(hostClass, fills ? info->loaded : info->failed, arguments);
        } else {
            engine::HostCallbacks::getInstance().invoke(hostClass, info->failed);
        }
    });
}

engine::HostObjectPtr DesktopAds::createBanner(const std::string& network, int size) {
    const std::string name = bannerName(network, size);
    engine::Node* box = findPlaceholder(name);
    // Asking for the same network and size again reuses the box, with its current position and
    // visibility, so boxes do not pile up. The load is still reported again below.
    if (!box) {
        box = makePlaceholder(name, bannerSize(size), network + " · " + sizeName(size));
        box->setAnchorPoint({0.5f, 0.0f});
        box->setPosition(375, 0);
    }
    reportLoad(network, size);
    return std::make_shared<View>(box, false);
}

// x and y are fractions of the visible size: on a 750-point-wide screen x = 0.5 puts the anchor at
// 375. A null view or another kind of host object is ignored.
void DesktopAds::setViewPosition(const engine::HostObjectPtr& view, float x, float y) {
    auto* hostView = dynamic_cast<View*>(view.get());
    if (!hostView || !hostView->getPlaceholder()) return;
    const engine::Size screen = engine::Director::getInstance().getVisibleSize();
    hostView->getPlaceholder()->setPosition(x * screen.width, y * screen.height);
}

void DesktopAds::showBanner(const std::string& network, int size, bool shown) {
    engine::Node* box = findPlaceholder(bannerName(network, size));
    if (!box) return;
    // A network that did not fill keeps its box hidden even when asked to show it. Hiding works
    // whatever the load result was.
    box->setVisible(shown && loaded_[bannerName(network, size)]);
}

void DesktopAds::createInterstitial(const std::string& network) {
    interstitialReady_[network] = options_.fill.fills(network, 2);
    reportLoad(network, 2);
}

bool DesktopAds::showInterstitial(const std::string& network) {
    // One overlay at a time: a second request is refused, and the false goes back to the game as
    // the host method's result. The ready flag stays set after showing, so the same interstitial
    // can be shown again.
    if (overlay_ || !interstitialReady_[network]) return false;
    showOverlay(OverlayKind::Interstitial, network + " interstitial");
    return true;
}

// Native ads come from applovin as size 3. The box is made once and reused, while each call
// reports a load again.
void DesktopAds::loadNativeAds() {
    if (!findPlaceholder("Native ad")) {
        // Under the room's header, where it hides the least of the screens below.
        engine::Node* box = makePlaceholder("Native ad", {700, 110}, "applovin · native ad view");
        box->setAnchorPoint({0.5f, 1.0f});
        box->setPosition(375, 1334 - 240);
    }
    reportLoad("applovin", 3);
}

void DesktopAds::showNativeAd(bool shown) {
    if (engine::Node* box = findPlaceholder("Native ad")) box->setVisible(shown && loaded_[bannerName("applovin", 3)]);
}

// True as soon as one of the three video networks fills; showVideo then checks the particular
// network it is given.
bool DesktopAds::hasVideo() const {
    for (const char* network : {"video-admob", "video-applovin", "video-unity"})
        if (options_.fill.hasVideo(network)) return true;
    return false;
}

bool DesktopAds::showVideo(const std::string& videoNetwork) {
    if (overlay_ || !options_.fill.hasVideo(videoNetwork)) return false;
    // Skips the six characters of "video-", so "video-admob" is titled "admob rewarded video". The
    // name must therefore carry that prefix, as the three bound in registerOn do.
    showOverlay(OverlayKind::Video, videoNetwork.substr(6) + " rewarded video");
    // Closing is queued so that showVideo returns true first. The countdown has not reached 0 by
    // then if videoSeconds is above 0, so no reward is sent.
    if (options_.videoAnswer == VideoAnswer::Closed) later([this] { closeOverlay(); });
    return true;
}

engine::HostObjectPtr DesktopAds::createSelfAd(const std::string& name, float width, float height) {
    // Sizes arrive in dp and are doubled into design points: 160 x 50 becomes a 320 x 100 box. The
    // counter keeps the names distinct, so each self ad gets its own box.
    engine::Node* box =
        makePlaceholder("Self ad " + std::to_string(++selfAds_), {width * 2, height * 2}, "maker's self ad");
    engine::logInfo("desktop ads: a self ad view for " + name);
    auto view = std::make_shared<View>(box, true);
    // The methods capture a plain pointer because the view stores them: a shared pointer would
    // make the view own itself, and its destructor would never take the box away.
    View* raw = view.get();
    const engine::Size screen = engine::Director::getInstance().getVisibleSize();
    // The arguments are x, y, anchor x and anchor y, with the position in fractions of the screen
    // size taken when the ad was created.
    view->registerMethod("setPosition", "(FFFF)V", [raw, screen](auto arguments) {
        raw->getPlaceholder()->setAnchorPoint({floatArgument(arguments, 2), floatArgument(arguments, 3)});
        raw->getPlaceholder()->setPosition(floatArgument(arguments, 0) * screen.width,
                                           floatArgument(arguments, 1) * screen.height);
        return engine::HostNull{};
    });
    // A self ad loads without consulting the fill list and sends no callback.
    view->registerMethod("load", "()V", [raw](auto) {
        raw->loaded = true;
        raw->update();
        return engine::HostNull{};
    });
    view->registerMethod("setVisible", "(Z)V", [raw](auto arguments) {
        const bool* visible = std::get_if<bool>(&arguments[0]);
        raw->wanted = visible && *visible;
        raw->update();
        return engine::HostNull{};
    });
    // Accepted with no effect, since a placeholder has nothing to pause or debug.
    for (const char* method : {"pause", "resume"})
        view->registerMethod(method, "()V", [](auto) { return engine::HostNull{}; });
    view->registerMethod("setDebugMode", "(Z)V", [](auto) { return engine::HostNull{}; });
    return view;
}

// Like showInterstitial, but the host method returns nothing, so a refused request is silent.
void DesktopAds::showMakerInterstitial() {
    if (!makerInterstitialReady_ || overlay_) return;
    showOverlay(OverlayKind::Interstitial, "maker's interstitial");
}

// Callers check that overlay_ is null first. Opening a second overlay over the first would lose
// the pointer to it and restart the shared countdown.
void DesktopAds::showOverlay(OverlayKind kind, const std::string& title) {
    const engine::Size screen = engine::Director::getInstance().getVisibleSize();
    engine::Widget* shield = engine::Widget::create();
    shield->setName("Overlay");
    shield->setAnchorPoint({0, 0});
    shield->setPosition(0, 0);
    shield->setContentSize(screen);
    // Touch is enabled and swallowed across the whole screen so that the game underneath does not
    // react while the ad is up.
    shield->setTouchEnabled(true);
    shield->setSwallowTouches(true);
    shield->setFillColor(kOverlayFill);
    engine::Text* heading = caption("AD PLACEHOLDER\n" + title, 40, kOverlayText);
    heading->setPosition(screen.width / 2, screen.height * 0.62f);
    shield->addChild(heading);
    engine::Text* countdown = caption("", 30, kOverlayText);
    countdown->setName("Countdown");
    countdown->setPosition(screen.width / 2, screen.height * 0.45f);
    shield->addChild(countdown);
    engine::Widget* close = engine::Widget::create();
    close->setName("CloseBtn");
    close->setContentSize({220, 90});
    close->setAnchorPoint({1, 1});
    // With the anchor at its top right corner, the button sits 30 points in from the screen's top
    // and right edges.
    close->setPosition(screen.width - 30, screen.height - 30);
    close->setFillColor({255, 255, 255, 255});
    close->setFillCornerRadius(20);
    close->setTouchEnabled(true);
    close->addTouchEventListener([this](engine::Widget*, engine::TouchEventType type) {
        if (type == engine::TouchEventType::Ended) closeOverlay();
    });
    engine::Text* closeText = caption("Close", 30, {20, 20, 28, 255});
    // Half of the button's 220 x 90 size, which centres the label.
    closeText->setPosition(110, 45);
    close->addChild(closeText);
    shield->addChild(close);
    shield->listen(std::string(engine::key_commands::kBack), [this](const engine::CustomEvent&) { closeOverlay(); });
    stage_->addChild(shield, 1);
    // overlay_, the kind and the seconds must be set before updateOverlayText, which reads them
    // and dereferences overlay_.
    overlay_ = shield;
    overlayKind_ = kind;
    secondsLeft_ = kind == OverlayKind::Video ? options_.videoSeconds : options_.interstitialSeconds;
    updateOverlayText();
    engine::Director::getInstance().getScheduler().schedule([this](float) { tickOverlay(); }, this, 1.0f,
                                                            "desktop-ads-countdown", false);
    engine::logInfo("desktop ads: showing the " + title);
}

void DesktopAds::tickOverlay() {
    if (!overlay_) return;
    // Stops at 0 rather than going negative, because closeOverlay takes exactly 0 to mean the
    // video was watched.
    if (secondsLeft_ > 0) --secondsLeft_;
    updateOverlayText();
    // With Player the overlay stays at 0 until it is closed by hand. The scripted answers close it
    // here: a 5-second interstitial goes on the fifth tick.
    if (secondsLeft_ == 0 && options_.videoAnswer != VideoAnswer::Player) closeOverlay();
}

// Needs an open overlay. The reward text switches at the same 0 that closeOverlay tests, so what
// the player reads matches what closing earns.
void DesktopAds::updateOverlayText() {
    auto* countdown = dynamic_cast<engine::Text*>(overlay_->getChildByName("Countdown"));
    if (!countdown) return;
    if (overlayKind_ == OverlayKind::Video) {
        countdown->setString(secondsLeft_ > 0
                                 ? "Reward in " + std::to_string(secondsLeft_) + " s (closing now earns nothing)"
                                 : "Watched to the end: close to get the reward");
    } else {
        countdown->setString(secondsLeft_ > 0 ? "Ends in " + std::to_string(secondsLeft_) + " s" : "Close to go on");
    }
}

void DesktopAds::closeOverlay() {
    // The button, the back key, the countdown and a queued close can all end up here; whichever
    // comes second finds nothing to do.
    if (!overlay_) return;
    // Worked out before the state is released, since the callback at the end may open another
    // overlay and overwrite the kind and the seconds.
    const bool watched = overlayKind_ == OverlayKind::Video && secondsLeft_ == 0;
    const bool video = overlayKind_ == OverlayKind::Video;
    engine::Director::getInstance().getScheduler().unschedule("desktop-ads-countdown", this);
    // The close button's own touch handling is still on the stack: leave the tree on the next frame.
    engine::Node* closing = overlay_;
    // Keeps the node alive until the queued action has detached it; the release there balances
    // this.
    closing->retain();
    // Cleared at once, so isOverlayShown is false and another ad can open before the old node has
    // left the stage.
    overlay_ = nullptr;
    closing->setVisible(false);
    later([closing] {
        closing->removeFromParent();
        closing->release();
    });
    if (video) engine::logInfo(watched ? "desktop ads: video watched to the end" : "desktop ads: video closed early");
    // Comes last, when the overlay is already closed, so the game may ask for another ad from
    // inside the callback. The same callback serves all three video networks, and interstitials
    // send none.
    if (watched) engine::HostCallbacks::getInstance().invoke(host_class::kAdMobVideo, "afterPlayVideo");
}

// The bound lambdas share ownership of ads, so it lives at least as long as they do. Signatures
// are in JNI notation and have to match the ones the game calls with.
void DesktopAds::registerOn(engine::InProcessHostBridge& bridge, std::shared_ptr<DesktopAds> ads) {
    const std::string view = "Landroid/view/View;";
    auto none = [](auto) { return engine::HostValue(engine::HostNull{}); };
    for (const NetworkInfo& info : kNetworkInfo) {
        const std::string hostClass(info.hostClass);
        const std::string network(info.name);
        // nend takes an extra leading int, so its banner size is argument 2, where the other
        // networks have it at 1.
        if (network == "nend") {
            bridge.registerStaticMethod(
                hostClass, "createBanner", "(ILjava/lang/String;I)" + view, [ads, network](auto arguments) {
                    return engine::HostValue(ads->createBanner(network, intArgument(arguments, 2)));
                });
            bridge.registerStaticMethod(hostClass, "createInterstitial", "(Ljava/lang/String;II)V",
                                        [ads, network](auto) {
                                            ads->createInterstitial(network);
                                            return engine::HostValue(engine::HostNull{});
                                        });
        } else {
            // applovin gets no banner methods here; it serves interstitials and native ads.
            if (network != "applovin") {
                bridge.registerStaticMethod(
                    hostClass, "createBanner", "(Ljava/lang/String;I)" + view, [ads, network](auto arguments) {
                        return engine::HostValue(ads->createBanner(network, intArgument(arguments, 1)));
                    });
            }
            bridge.registerStaticMethod(hostClass, "createInterstitial", "(Ljava/lang/String;I)V",
                                        [ads, network](auto) {
                                            ads->createInterstitial(network);
                                            return engine::HostValue(engine::HostNull{});
                                        });
        }
        if (network != "applovin") {
            // Show and hide differ in name and flag alone, so one lambda captured with either
            // value covers both.
            for (bool shown : {true, false}) {
                bridge.registerStaticMethod(hostClass, shown ? "showBanner" : "hideBanner", "(I)V",
                                            [ads, network, shown](auto arguments) {
                                                ads->showBanner(network, intArgument(arguments, 0), shown);
                                                return engine::HostValue(engine::HostNull{});
                                            });
            }
        }
        bridge.registerStaticMethod(hostClass, "showInterstitial", "()Z",
                                    [ads, network](auto) { return engine::HostValue(ads->showInterstitial(network)); });
    }
    bridge.registerStaticMethod(std::string(host_class::kAppLovin), "loadNativeAds", "(I)V", [ads](auto) {
        ads->loadNativeAds();
        return engine::HostValue(engine::HostNull{});
    });
    bridge.registerStaticMethod(
        std::string(host_class::kAdBase), "setPosition", "(" + view + "FF)V", [ads](auto arguments) {
            const auto* target = std::get_if<engine::HostObjectPtr>(&arguments[0]);
            if (target) ads->setViewPosition(*target, floatArgument(arguments, 1), floatArgument(arguments, 2));
            return engine::HostValue(engine::HostNull{});
        });
    bridge.registerStaticMethod(std::string(host_class::kAppActivity), "showNativeAd", "(Z)V", [ads](auto arguments) {
        const bool* shown = std::get_if<bool>(&arguments[0]);
        ads->showNativeAd(shown && *shown);
        return engine::HostValue(engine::HostNull{});
    });

    const std::string video(host_class::kAdMobVideo);
    bridge.registerStaticMethod(video, "createAdMobVideo", "()V", none);
    bridge.registerStaticMethod(video, "getVideo", "()V", none);
    bridge.registerStaticMethod(video, "hasVideo", "()Z", [ads](auto) { return engine::HostValue(ads->hasVideo()); });
    const std::pair<const char*, const char*> videoMethods[] = {{"showAdMobVideo", "video-admob"},
                                                                {"showAppLovinVideo", "video-applovin"},
                                                                {"showUnityAdVideo", "video-unity"}};
    for (const auto& [method, network] : videoMethods) {
        bridge.registerStaticMethod(video, method, "()Z", [ads, network = std::string(network)](auto) {
            return engine::HostValue(ads->showVideo(network));
        });
    }

    const std::string module(host_class::kHostZumbraAdModule);
    // The module's create methods return its own class, so the descriptor is built from the
    // configured package path instead of being written out.
    const std::string moduleType = "L" + std::string(POMELINE_DESKTOP_HOST_PACKAGE_PATH) + "/" + module + ";";
    bridge.registerStaticMethod(module, "createZumbraAd", "(Ljava/lang/String;I)" + moduleType, [ads](auto arguments) {
        return engine::HostValue(ads->createSelfAd(stringArgument(arguments, 0), 160, 50));
    });
    bridge.registerStaticMethod(
        module, "createAdView", "(Ljava/lang/String;Ljava/lang/String;FF)" + moduleType, [ads](auto arguments) {
            return engine::HostValue(ads->createSelfAd(stringArgument(arguments, 0), floatArgument(arguments, 2),
                                                       floatArgument(arguments, 3)));
        });
    bridge.registerStaticMethod(module, "createInterstitial", "(Ljava/lang/String;I)V", [ads](auto) {
        // Makes the maker's interstitial ready at once, without the fill list or a load callback.
        ads->makerInterstitialReady_ = true;
        return engine::HostValue(engine::HostNull{});
    });
    bridge.registerStaticMethod(module, "showInterstitialView", "()V", [ads](auto) {
        ads->showMakerInterstitial();
        return engine::HostValue(engine::HostNull{});
    });
}

} // namespace desktop
