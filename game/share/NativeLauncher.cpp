/*
 * Passes posts and image saves to Java classes through the host bridge and brings the answers
 * back. The callbacks set by installHostCallbacks turn the host's "success", "cancelled" and
 * "fail" into a ResultCode and dispatch it as the network's result event, which listenOnce waits
 * for. A share therefore has a fixed order: install the callbacks, check that the host has the
 * method, register the listener, and only then call the host, so that even an immediate answer
 * finds its listener. Image saves have no listener; their callbacks show a message box directly.
 */
#include "game/share/NativeLauncher.h"

#include <string_view>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/host/HostBridge.h"
#include "engine/host/HostCallbacks.h"
#include "engine/render/MessageBox.h"
#include "engine/scene/EventDispatcher.h"
#include "game/app/HostClasses.h"
#include "game/app/LanguageManager.h"
#include "game/share/ShareConfig.h"
#include "game/share/ShareLayer.h"
#include "game/share/ShareTexts.h"
#include "game/state/DataManager.h"
#include "game/state/EventNames.h"
#include "game/state/Util.h"

namespace {

constexpr std::string_view kInit = "init";
constexpr std::string_view kInitSignature = "()V";
constexpr std::string_view kShare = "share";
// Java method descriptor for four strings and no return value. It must agree with the argument
// list in callShare: title, text, link, image.
constexpr std::string_view kShareSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
constexpr std::string_view kSave = "save";
constexpr std::string_view kSaveSignature = "(Ljava/lang/String;)V";

// Travels as a plain int behind the event's userData pointer.
enum ResultCode : int { kFailed = 0, kPosted = 1, kCancelled = 2 };

// The two fixed texts of a failed Twitter post: sharing is not possible;
// install the official app.
constexpr std::string_view kTwitterFailureMessage = "シェアできません";
constexpr std::string_view kTwitterFailureTitle = "Twitter公式アプリをインストールしてください。";

engine::EventDispatcher& dispatcher() { return engine::EventDispatcher::getInstance(); }

int resultCode(const engine::CustomEvent& event) {
    const auto* code = static_cast<const int*>(event.userData);
    // An event without a payload counts as a failure.
    return code ? *code : kFailed;
}

void showTwitterFailure() {
    engine::MessageBox::show(std::string(kTwitterFailureMessage), std::string(kTwitterFailureTitle));
}

/// The answer to a share ends the wait: whatever came, no listener stays.
void listenOnce(std::string_view event, std::function<void(int code)> onResult) {
    // One listener per event: a new share replaces the one still waiting for the same network,
    // whose handler then never runs.
    dispatcher().removeCustomEventListeners(event);
    // The closure keeps event as a view, so the name must outlive the listener; the callers pass
    // constants from event_names.
    dispatcher().addCustomEventListener(std::string(event),
                                        [event, onResult = std::move(onResult)](const engine::CustomEvent& answer) {
                                            const int code = resultCode(answer);
                                            // Copied: removing the listener destroys this closure.
                                            auto handle = onResult;
                                            // Removed before the handler runs, because removal
                                            // goes by event name: done afterwards, it would also
                                            // drop a listener that the handler itself had just
                                            // registered.
                                            dispatcher().removeCustomEventListeners(event);
                                            handle(code);
                                        });
}

/// A share is waiting: the Facebook answer of an earlier share is no longer wanted.
bool hostCanShare(std::string_view hostClass) {
    dispatcher().removeCustomEventListeners(event_names::kFacebookResult);
    // When this is false the callers return before registering a listener, so none waits for an
    // answer that cannot come.
    return engine::HostBridge::get().hasStaticMethod(hostClass, kShare, kShareSignature);
}

/// Every post carries the app's title in the player's language and the store page as its link (a
/// Twitter post's text carries the short link too).
void callShare(std::string_view hostClass, std::string_view text, const std::string& imagePath) {
    // A post without a picture passes null to the host, not an empty string.
    const engine::HostValue image =
        imagePath.empty() ? engine::HostValue(engine::HostNull{}) : engine::HostValue(imagePath);
    const bool japanese = LanguageManager::getCurrentLanguage() == LanguageManager::kJapanese;
    const std::string_view title = japanese ? share_config::kAppTitle : share_config::kEnglishAppTitle;
    engine::HostBridge::callStaticVoid(
        hostClass, kShare, kShareSignature,
        {std::string(title), std::string(text), std::string(share_config::kStoreUrl), image});
}

std::string personalityText() {
    DataManager& data = DataManager::getInstance();
    const auto flow = data.flows.find(data.getCurrentFlow());
    // The flow keeps its text number as a string. With no entry for the current flow, index 0 is
    // used.
    const int index = flow != data.flows.end() ? Util::stringParse<int>(flow->second.getFeverText()) : 0;
    // Valid indexes run from 0 to kCount - 1; with a count of 10, index 9 passes and 10 is logged.
    // The check only logs and leaves the index unchanged for forIndex.
    if (index < 0 || index >= share_texts::kCount) {
        engine::logWarning("Share: fever text " + std::to_string(index) +
                           " has no share text of its own; sharing the first one");
    }
    const bool japanese = LanguageManager::getCurrentLanguage() == LanguageManager::kJapanese;
    return share_texts::withStoreLink(std::string(share_texts::forIndex(index, japanese)),
                                      share_config::kStoreShortUrl);
}

/// A post from the share layer: the layer closes (if still shown) and a fever starts when one is left.
void onLayerPosted(const engine::RefPtr<ShareLayer>& layer) {
    // The player may have closed the layer while the post was under way; the reference keeps the
    // object valid, and a missing parent shows that it has already gone.
    if (layer && layer->getParent()) layer->removeFromParent(true);
    if (DataManager::getInstance().getFeverCnt() > 0) dispatcher().dispatchCustomEvent(event_names::kFever);
}

void shareFromLayer(std::string_view hostClass, std::string_view resultEvent, ShareLayer* layer,
                    const std::string& imagePath, bool failureShown) {
    if (!hostCanShare(hostClass)) return;
    const std::string text = personalityText();
    // Held by the listener, so the layer outlives the wait for the answer and is let go when the
    // listener is removed.
    engine::RefPtr<ShareLayer> waiting(layer);
    listenOnce(resultEvent, [waiting, failureShown](int code) {
        // A cancelled post matches neither test, so the layer stays open and nothing is shown.
        if (code == kPosted) onLayerPosted(waiting);
        if (code == kFailed && failureShown) showTwitterFailure();
    });
    callShare(hostClass, text, imagePath);
}

void postResult(std::string_view event, int code) {
    // The event carries the address of this local, so a listener must read the code during the
    // dispatch and not keep the pointer.
    int payload = code;
    dispatcher().dispatchCustomEvent(event, &payload);
}

// The callbacks keep event as a view, so it has to be a constant that lasts as long as they do,
// while the class name is copied into a string.
void setResultCallbacks(std::string_view hostClass, std::string_view event) {
    auto& callbacks = engine::HostCallbacks::getInstance();
    callbacks.setCallback(std::string(hostClass), "success", [event](auto) { postResult(event, kPosted); });
    callbacks.setCallback(std::string(hostClass), "cancelled", [event](auto) { postResult(event, kCancelled); });
    callbacks.setCallback(std::string(hostClass), "fail", [event](auto) { postResult(event, kFailed); });
}

} // namespace

// Each of the methods below calls this first, so the answers are routed even when neither init
// method has run.
void NativeLauncher::installHostCallbacks() {
    setResultCallbacks(host_class::kTwitter, event_names::kTwitterResult);
    setResultCallbacks(host_class::kFacebookShare, event_names::kFacebookResult);
    auto& callbacks = engine::HostCallbacks::getInstance();
    // Saving an image has just two outcomes handled here, success and failure, each with its own
    // localized message.
    callbacks.setCallback(std::string(host_class::kImage), "success", [](auto) {
        engine::MessageBox::show(LanguageManager::getString("content_message_story_success"),
                                 LanguageManager::getString("title_message_story_success"));
    });
    callbacks.setCallback(std::string(host_class::kImage), "fail", [](auto) {
        engine::MessageBox::show(LanguageManager::getString("message_story"),
                                 LanguageManager::getString("title_failure_purchase"));
    });
}

void NativeLauncher::initTwitter() {
    installHostCallbacks();
    engine::HostBridge::callStaticVoid(host_class::kTwitter, kInit, kInitSignature);
}

void NativeLauncher::initFacebook() {
    installHostCallbacks();
    engine::HostBridge::callStaticVoid(host_class::kFacebookShare, kInit, kInitSignature);
}

void NativeLauncher::tweet(ShareLayer* layer, std::string imagePath) {
    installHostCallbacks();
    // The last argument asks for the failure message when a post fails.
    shareFromLayer(host_class::kTwitter, event_names::kTwitterResult, layer, imagePath, true);
}

void NativeLauncher::facebook(ShareLayer* layer, std::string imagePath) {
    installHostCallbacks();
    // Here a failed post shows no message, as the failure texts speak of the Twitter app.
    shareFromLayer(host_class::kFacebookShare, event_names::kFacebookResult, layer, imagePath, false);
}

// Posts a given text instead of the personality's. There is no share layer to close and no fever
// to start; a successful post is announced by an event chosen by kind, and a kind other than
// "VOICE" or "SCENE" announces nothing.
void NativeLauncher::tweetText(engine::Node* /*layer*/, std::string text, std::string kind) {
    installHostCallbacks();
    if (!hostCanShare(host_class::kTwitter)) return;
    // callShare passes the text on as it is, so the short link has to be added here, as
    // personalityText does for posts from the share layer.
    text = share_texts::withStoreLink(std::move(text), share_config::kStoreShortUrl);
    listenOnce(event_names::kTwitterResult, [kind = std::move(kind)](int code) {
        if (code == kFailed) showTwitterFailure();
        // A failure has shown its message by now, and a cancelled post ends here silently.
        if (code != kPosted) return;
        if (kind == "VOICE") dispatcher().dispatchCustomEvent(event_names::kTweetVoiceComplete);
        if (kind == "SCENE") dispatcher().dispatchCustomEvent(event_names::kTweetSceneComplete);
    });
    callShare(host_class::kTwitter, text, "");
}

// Returns without a result; the outcome reaches the player through the callbacks set for the image
// class.
void NativeLauncher::saveImage(std::string path) {
    installHostCallbacks();
    engine::HostBridge::callStaticVoid(host_class::kImage, kSave, kSaveSignature, {std::move(path)});
}
