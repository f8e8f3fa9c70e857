// The networks' fallback chain, banners shown once wanted and loaded, the
// interstitial order and the native ad view, as the host sees the calls.

#include "game/ads/AdMobManager.h"
#include "game/ads/AdIds.h"
#include "game/app/HostClasses.h"
#include "tests/ads/AdsTestFixture.h"

namespace {

class AdMobManagerTest : public AdsTest {
protected:
    // The first call in a test builds the manager, and its creation calls land in the log. Tests
    // that look only at later calls use it once and then clear the log.
    AdMobManager& manager() {
        AdMobManager& built = AdMobManager::getInstance();
        return built;
    }
    static std::string id(std::string_view text) { return std::string(text); }
};

// The whole log is compared, so the order counts as well as the arguments. "view" stands for the
// object createBanner returned, and positions are logged without trailing zeros.
TEST_F(AdMobManagerTest, TheFirstUseCreatesEverySizeWithItsFirstNetworkAtItsPlace) {
    manager();
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "ads/AdMob.createBanner(" + id(ad_ids::kFooter.adMob) + ",0)",
                         "ads/AdBase.setPosition(view,0.5,0)",
                         "ads/AdMob.createBanner(" + id(ad_ids::kRectangle.adMob) + ",1)",
                         "ads/AdBase.setPosition(view,0.5,0.04)",
                         "ads/AdMob.createInterstitial(" + id(ad_ids::kInterstitial.adMob) + ",2)",
                         "ads/AppLovin.loadNativeAds(1)",
                     }));
    // The expectations above are built from these same constants and would not notice a shortened
    // id; the fixed lengths do.
    EXPECT_EQ(ad_ids::kFooter.adMob.size(), 38u);
    EXPECT_EQ(ad_ids::kFooter.facebook.size(), 33u);
    EXPECT_EQ(ad_ids::kFooter.nendApiKey.size(), 40u);
}

TEST_F(AdMobManagerTest, TheFooterShowsOnlyOnceWantedAndLoaded) {
    manager().showFooter();
    EXPECT_TRUE(callsOf("showBanner").empty()) << "nothing has loaded yet";
    // Four sizes (0 to 3) times three networks gives 12.
    EXPECT_EQ(callsOf("hideBanner").size(), 12u) << "every size hidden on the three banner networks";
    calls.clear();
    callBack(host_class::kAdMob, "onAdLoaded", 0);
    // One network reporting a load is enough: the show call goes to all three, in this order.
    EXPECT_EQ(callsOf("showBanner"), (std::vector<std::string>{"ads/AdMob.showBanner(0)", "ads/Facebook.showBanner(0)",
                                                               "ads/Nend.showBanner(0)"}));
    EXPECT_EQ(manager().getConfig(0)->loaded, 1);
    // The rectangle takes the footer's place and gives it back.
    callBack(host_class::kNend, "onReceiveAd", 1);
    calls.clear();
    // The Nend callback above marked size 1 as loaded, so the rectangle can show at once. The
    // footer's visible flag drops to 0 meanwhile.
    manager().showRect();
    EXPECT_EQ(callsOf("showBanner").back(), "ads/Nend.showBanner(1)");
    EXPECT_EQ(manager().getConfig(0)->visible, 0);
    // The footer is still wanted and loaded, so it returns without another showFooter call.
    manager().hideRect();
    EXPECT_EQ(manager().getConfig(0)->visible, 1);
    EXPECT_EQ(manager().getConfig(1)->visible, 0);
    EXPECT_EQ(callsOf("showBanner").back(), "ads/Nend.showBanner(0)");
}

TEST_F(AdMobManagerTest, FailuresHandEachSizeToTheNextNetwork) {
    manager();
    // The rows run in order on one manager, each starting from the state the previous one left.
    // Size 2 walks the whole chain: AdMob, Facebook, AppLovin, Nend. The AppLovin call has empty
    // text as its first argument, hence the "(,2)".
    const struct {
        const char* hostClass;
        const char* callback;
        int size;
        std::vector<std::string> created;
    } steps[] = {
        {"ads/AdMob",
         "onAdFailedToLoad",
         0,
         {"ads/Facebook.createBanner(" + id(ad_ids::kFooter.facebook) + ",0)", "ads/AdBase.setPosition(view,0.5,0)"}},
        // AppLovin makes no banners: the footer stays empty.
        {"ads/Facebook", "onError", 0, {}},
        {"ads/AdMob",
         "onAdFailedToLoad",
         2,
         {"ads/Facebook.createInterstitial(" + id(ad_ids::kInterstitial.facebook) + ",2)"}},
        {"ads/Facebook", "onError", 2, {"ads/AppLovin.createInterstitial(,2)"}},
        {"ads/AppLovin",
         "onError",
         2,
         {"ads/Nend.createInterstitial(" + id(ad_ids::kInterstitial.nendApiKey) + "," +
          std::to_string(ad_ids::kInterstitial.nendSpotId) + ",2)"}},
        // The end of the chain, and sizes the table does not have.
        {"ads/Nend", "onFailedToReceiveAd", -1, {}},
        {"ads/AdMob", "onAdFailedToLoad", 4, {}},
        {"ads/Facebook", "onError", -1, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.hostClass) + "." + step.callback + " " + std::to_string(step.size));
        calls.clear();
        // For Nend, -1 means that the callback arrives without any argument. For the other
        // networks it is passed on as a real, out-of-range size.
        if (step.size < 0 && std::string(step.hostClass) == "ads/Nend") {
            callBack(step.hostClass, step.callback);
        } else {
            callBack(step.hostClass, step.callback, step.size);
        }
        EXPECT_EQ(calls, step.created);
    }
}

TEST_F(AdMobManagerTest, AnUnknownSizeChangesNothing) {
    // The footer is wanted from here on, so a load wrongly credited to size 0 would appear as
    // showBanner calls.
    manager().showFooter();
    // The values just below and just above the table's range 0 to 3, and one far beyond it.
    for (int size : {-1, 4, 99}) {
        calls.clear();
        callBack(host_class::kAdMob, "onAdLoaded", size);
        callBack(host_class::kNend, "onReceiveAd", size);
        EXPECT_TRUE(calls.empty()) << size;
        EXPECT_EQ(manager().getConfig(size), nullptr);
    }
    EXPECT_EQ(manager().getConfig(0)->loaded, 0);
}

TEST_F(AdMobManagerTest, InterstitialsAreAskedInOrderUntilOneShows) {
    manager();
    const struct {
        const char* shows;
        std::vector<std::string> asked;
    } cases[] = {
        {"ads/AdMob.showInterstitial", {"ads/AdMob.showInterstitial()"}},
        {"ads/AppLovin.showInterstitial",
         {"ads/AdMob.showInterstitial()", "ads/Facebook.showInterstitial()", "ads/AppLovin.showInterstitial()"}},
        {"",
         {"ads/AdMob.showInterstitial()", "ads/Facebook.showInterstitial()", "ads/AppLovin.showInterstitial()",
          "ads/Nend.showInterstitial()"}},
    };
    // With AppLovin answering true, AdMob and Facebook are asked first and decline, and Nend is
    // not asked at all. The empty name leaves every network declining, so all four are asked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        // Drops the previous case's answer; otherwise AdMob would still accept in the second case
        // and end the search early.
        answers.clear();
        if (*c.shows) answers[c.shows] = true;
        calls.clear();
        manager().showInterstitialAd();
        EXPECT_EQ(calls, c.asked);
    }
}

TEST_F(AdMobManagerTest, TheNativeViewIsShownAndHiddenByTheActivity) {
    manager();
    calls.clear();
    manager().showNativeAd();
    manager().hideNativeAd();
    // One host method serves both directions; its flag tells showing from hiding.
    EXPECT_EQ(calls, (std::vector<std::string>{"AppActivity.showNativeAd(true)", "AppActivity.showNativeAd(false)"}));
}

} // namespace
