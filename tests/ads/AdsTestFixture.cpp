/*
 * Gives the ad tests a fake host and a fresh game state. Each registered host method writes its
 * call as text into a shared log and returns a preset result, which a test can override by name
 * while it runs. Callbacks travel the other way, from the test into the game through
 * HostCallbacks. Setup clears the singletons before installing the bridge, and teardown clears
 * them again so that nothing carries over to the next test.
 */
#include "tests/ads/AdsTestFixture.h"

#include "engine/host/HostBridge.h"
#include "engine/host/HostCallbacks.h"
#include "game/ads/AdsTesting.h"
#include "game/app/CustomAudioManagerTesting.h"
#include "game/app/HostClasses.h"
#include "game/state/DataManagerTesting.h"

namespace {

// Writes one argument as the log shows it. Host objects all become "view", so expectations cannot
// tell one from another.
std::string describe(const engine::HostValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<int>(&value)) return std::to_string(*number);
    if (const auto* real = std::get_if<float>(&value)) {
        // std::to_string prints six decimals: 0.5 becomes "0.500000" and is cut to "0.5", while 0
        // becomes "0." and then loses the point too. The point stops the trimming, so 10 keeps its
        // zero.
        std::string shown = std::to_string(*real);
        shown.erase(shown.find_last_not_of('0') + 1);
        if (shown.back() == '.') shown.pop_back();
        return shown;
    }
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
    if (std::holds_alternative<engine::HostObjectPtr>(value)) return "view";
    return "null";
}

class RecordedView : public engine::InProcessHostObject {};

} // namespace

void AdsTest::SetUp() {
    sandbox_.emplace(std::vector<std::string>{"res"}, store.path(), 1'700'000'000);
    // These objects outlive a single test, so whatever an earlier one left behind is dropped
    // before the host methods are registered.
    DataManagerTesting::resetInstance();
    CustomAudioManagerTesting::resetInstance();
    AdsTesting::resetAll();
    engine::HostCallbacks::getInstance().removeAll();
    engine::HostBridge::install(bridge);
    harness.emplace();
    const std::string view = "Landroid/view/View;";
    for (std::string_view network : {host_class::kAdMob, host_class::kFacebookAds}) {
        hostMethod(std::string(network), "createBanner", "(Ljava/lang/String;I)" + view,
                   engine::HostObjectPtr(std::make_shared<RecordedView>()));
        hostMethod(std::string(network), "createInterstitial", "(Ljava/lang/String;I)V");
    }
    hostMethod(std::string(host_class::kAppLovin), "createInterstitial", "(Ljava/lang/String;I)V");
    hostMethod(std::string(host_class::kAppLovin), "loadNativeAds", "(I)V");
    // Nend's banner signature begins with a number and its interstitial signature with text; the
    // log lists the arguments in that same order.
    hostMethod(std::string(host_class::kNend), "createBanner", "(ILjava/lang/String;I)" + view,
               engine::HostObjectPtr(std::make_shared<RecordedView>()));
    hostMethod(std::string(host_class::kNend), "createInterstitial", "(Ljava/lang/String;II)V");
    for (std::string_view network : {host_class::kAdMob, host_class::kFacebookAds, host_class::kNend}) {
        hostMethod(std::string(network), "showBanner", "(I)V");
        hostMethod(std::string(network), "hideBanner", "(I)V");
    }
    // Every network declines by default, so a test must name the one that shows an interstitial.
    for (std::string_view network :
         {host_class::kAdMob, host_class::kFacebookAds, host_class::kAppLovin, host_class::kNend})
        hostMethod(std::string(network), "showInterstitial", "()Z", false);
    hostMethod(std::string(host_class::kAdBase), "setPosition", "(Landroid/view/View;FF)V");
    hostMethod(std::string(host_class::kAppActivity), "showNativeAd", "(Z)V");
    hostMethod(std::string(host_class::kAdMobVideo), "createAdMobVideo", "()V");
    hostMethod(std::string(host_class::kAdMobVideo), "hasVideo", "()Z", false);
    for (const char* method : {"showAdMobVideo", "showAppLovinVideo", "showUnityAdVideo"})
        hostMethod(std::string(host_class::kAdMobVideo), method, "()Z", false);
    hostMethod(std::string(host_class::kHostZumbraAdModule), "createInterstitial", "(Ljava/lang/String;I)V");
    hostMethod(std::string(host_class::kHostZumbraAdModule), "showInterstitialView", "()V");
}

void AdsTest::TearDown() {
    harness.reset();
    AdsTesting::resetAll();
    engine::HostCallbacks::getInstance().removeAll();
    // The registered handlers capture this fixture, so the bridge must not stay installed once the
    // test object is gone.
    engine::HostBridge::install(nullptr);
    CustomAudioManagerTesting::resetInstance();
    DataManagerTesting::resetInstance();
    sandbox_.reset();
}

void AdsTest::hostMethod(std::string hostClass, std::string method, std::string signature, engine::HostValue result) {
    const std::string name = hostClass + "." + method;
    // The answer is looked up at call time, so a test may change it between calls without
    // registering again. Wrapping it in HostValue gives both returns the same type, which the
    // lambda's deduced return type requires.
    bridge->registerStaticMethod(hostClass, method, signature, [this, name, result](auto arguments) {
        std::string call = name + "(";
        for (std::size_t i = 0; i < arguments.size(); ++i)
            call += (i ? "," : "") + describe(arguments[i]);
        calls.push_back(call + ")");
        const auto answer = answers.find(name);
        if (answer != answers.end()) return engine::HostValue(answer->second);
        return result;
    });
}

std::vector<std::string> AdsTest::callsOf(std::string_view method) const {
    std::vector<std::string> found;
    for (const std::string& call : calls)
        if (call.find("." + std::string(method) + "(") != std::string::npos) found.push_back(call);
    return found;
}

void AdsTest::callBack(std::string_view hostClass, std::string_view method, std::optional<int> size) {
    // Without a size the callback gets no arguments at all, which differs from passing -1.
    if (size) {
        const engine::HostValue arguments[] = {*size};
        engine::HostCallbacks::getInstance().invoke(hostClass, method, arguments);
    } else {
        engine::HostCallbacks::getInstance().invoke(hostClass, method);
    }
}
