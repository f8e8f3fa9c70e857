// The maker's ad module: the pacing counters and the stored launch count,
// rewarded videos ending in "MovieFinishNotification", the self-ad view
// mirrored on its host object, and the maker's interstitial.

#include "game/ads/ZumbraAdModule.h"

#include <limits>
#include <utility>

#include "engine/base/AutoreleasePool.h"
#include "engine/host/HostBridge.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/platform/KeyValueStore.h"
#include "game/ads/AdIds.h"
#include "game/ads/AdMobHelper.h"
#include "game/ads/AdsTesting.h"
#include "game/ads/plugin/ZumbraAdModule.h"
#include "game/ads/plugin/ZumbraInterstitialModule.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/HostClasses.h"
#include "game/state/DataManager.h"
#include "game/state/EventNames.h"
#include "tests/ads/AdsTestFixture.h"

namespace {

// Each test begins with tutorial number 0 and a host that agrees to show interstitials, so a
// counter that comes due leads to a recorded "showInterstitial" call unless the test changes one
// of these.
class ZumbraAdModuleTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        DataManager::getInstance().setTutorialNum(0);
        answers["ads/AdMob.showInterstitial"] = true;
    }
    // Asks for the instance anew on every call, because AdsTesting::resetAll() stands for a new
    // launch and a reference kept across it would miss the counts read back from the store.
    ZumbraAdModule& module() { return *ZumbraAdModule::getInstance(); }
    /// Interstitials asked for since the last clear.
    std::size_t interstitials() const { return callsOf("showInterstitial").size(); }
};

// The counters run downwards: one "LAUNCH" takes the launch count from 3 to 2, and saveCount()
// writes that 2. "TALK" also drops by one, but it is not written, so it stands at 3 again after
// the reset.
TEST_F(ZumbraAdModuleTest, CountersStartFreshAndOnlyTheLaunchCountIsStored) {
    EXPECT_EQ(module().getItemCompCnt(), 3);
    EXPECT_EQ(module().getAppLaunchCnt(), 3) << "no stored count on the first launch";
    EXPECT_EQ(module().getFromAlbumCnt(), 3);
    EXPECT_EQ(module().getFromTalkCnt(), 3);
    EXPECT_EQ(module().getFromStory(), 1);
    EXPECT_EQ(callsOf("createInterstitial").back(),
              "ads/HostZumbraAdModule.createInterstitial(" + std::string(ad_ids::kMakerAppId) + ",0)");
    module().incrementCount("LAUNCH");
    module().incrementCount("TALK");
    module().incrementCount("UNKNOWN");
    module().saveCount();
    // The default of -1 is no count this test expects, so a key that was never written cannot pass
    // for a stored 2.
    EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("APP_LAUNCH_COUNT", -1), 2);
    AdsTesting::resetAll();
    EXPECT_EQ(module().getAppLaunchCnt(), 2) << "the next launch reads it back";
    EXPECT_EQ(module().getFromTalkCnt(), 3);
}

// Walks the launch count down over three launches: 3 to 2, 2 to 1, 1 to 0. The check at 0 asks for
// the interstitial and puts the count back to 3.
TEST_F(ZumbraAdModuleTest, TheThirdLaunchsFirstRoomEntryAsksForOneInterstitialAndResets) {
    for (int launch = 1; launch <= 3; ++launch) {
        SCOPED_TRACE(launch);
        // Drops the module so that the next module() call reads the count the previous round
        // saved. The store itself has to survive this, or every launch would begin at 3.
        AdsTesting::resetAll();
        calls.clear();
        module().incrementCount("LAUNCH");
        module().showInterstitial();
        EXPECT_EQ(interstitials(), launch == 3 ? 1u : 0u);
        EXPECT_EQ(module().getAppLaunchCnt(), launch == 3 ? 3 : 3 - launch);
        // Saved after the check, so the third launch stores the reset 3 and not the 0 that made it
        // due.
        module().saveCount();
    }
}

// Follows one stored count through eight launches. The first three make no check and store 2, 1
// and 0. The fourth counts from 0 to -1, and its single check still asks for the ad and stores 3.
// The next three go 2, 1, 0 with a check each, so the seventh asks again, and the eighth stores 2.
// So the launch count is still due below zero, unlike the "TALK" count in the next test.
TEST_F(ZumbraAdModuleTest, ALaunchThatNeverReturnedToTheRoomDelaysTheLaunchInterstitialWithoutEndingIt) {
    // The first room entry of a launch looks at no counter: a launch that only enters the room once
    // passes its count over without a check, and the stored count goes on below zero.
    const struct {
        // How often the launch calls showInterstitial(), how many ads that must ask for, and the
        // count left in the store after saveCount().
        int checks;
        std::size_t interstitials;
        int stored;
    } launches[] = {{0, 0, 2}, {0, 0, 1}, {0, 0, 0}, {1, 1, 3}, {1, 0, 2}, {1, 0, 1}, {1, 1, 3}, {0, 0, 2}};
    int launch = 0;
    for (const auto& l : launches) {
        SCOPED_TRACE("launch " + std::to_string(++launch));
        AdsTesting::resetAll();
        calls.clear();
        module().incrementCount("LAUNCH");
        for (int check = 0; check < l.checks; ++check)
            module().showInterstitial();
        module().saveCount();
        EXPECT_EQ(interstitials(), l.interstitials);
        // The default of -99 lies outside every expected count, so a missing key fails the
        // comparison.
        EXPECT_EQ(engine::KeyValueStore::getInstance().getIntegerForKey("APP_LAUNCH_COUNT", -99), l.stored);
    }
}

// The story count starts at 1, so a single "STORY" makes it due. With tutorial number 4 the check
// resets it without asking the host.
TEST_F(ZumbraAdModuleTest, DueCountersResetWithoutAnAdDuringTheTutorialAndTwoDueGiveOne) {
    DataManager::getInstance().setTutorialNum(4);
    module().incrementCount("STORY");
    calls.clear();
    module().showInterstitial();
    EXPECT_EQ(interstitials(), 0u);
    EXPECT_EQ(module().getFromStory(), 1) << "reset all the same";

    DataManager::getInstance().setTutorialNum(0);
    module().incrementCount("STORY");
    // Three steps bring the album count from 3 to 0 while the story count is at 0 too. One check
    // then resets both and asks for a single ad.
    for (int i = 0; i < 3; ++i)
        module().incrementCount("ALBUM");
    module().showInterstitial();
    EXPECT_EQ(interstitials(), 1u);
    EXPECT_EQ(module().getFromStory(), 1);
    EXPECT_EQ(module().getFromAlbumCnt(), 3);
    // Nothing due: nothing asked. A counter pushed below zero is never due again.
    module().showInterstitial();
    // Four steps with no check between them take the talk count 3, 2, 1, 0, -1, past the value at
    // which it would be due. The expected 1 below is still the ad from the earlier check, as the
    // calls were not cleared.
    for (int i = 0; i < 4; ++i)
        module().incrementCount("TALK");
    module().showInterstitial();
    EXPECT_EQ(interstitials(), 1u);
    EXPECT_EQ(module().getFromTalkCnt(), -1);
}

// Only the second network agrees to play, so showVideo() has to go on to it after the first one
// declines. Comparing the whole call list fixes the order and shows that no other host call is
// made.
TEST_F(ZumbraAdModuleTest, AWatchedVideoPostsTheEndAndResumesTheMusic) {
    // Creates the module now, so that its createAdMobVideo call is recorded before the list is
    // cleared.
    module();
    EXPECT_EQ(callsOf("createAdMobVideo").size(), 1u);
    answers["ads/AdMobVideo.showAppLovinVideo"] = true;
    calls.clear();
    EXPECT_TRUE(module().showVideo());
    EXPECT_EQ(calls,
              (std::vector<std::string>{"ads/AdMobVideo.showAdMobVideo()", "ads/AdMobVideo.showAppLovinVideo()"}));
    EXPECT_FALSE(harness->wasPosted(event_names::kMovieFinish)) << "not before the host says it was watched";
    callBack(host_class::kAdMobVideo, "afterPlayVideo");
    EXPECT_EQ(harness->countPosted(event_names::kMovieFinish), 1u);
}

// Runs the same video with the music switched off and then on. The volume is muted before each
// show, so the 0.3 can only come from the end of the video, and with the switch off it has to stay
// at 0.
TEST_F(ZumbraAdModuleTest, TheEndOfAVideoBringsTheMusicBackOnlyWhileItIsSwitchedOn) {
    auto audio = std::make_shared<engine::RecordingAudioEngine>();
    engine::AudioEngine::install(audio);
    answers["ads/AdMobVideo.showAdMobVideo"] = true;
    for (bool musicOn : {false, true}) {
        SCOPED_TRACE(musicOn);
        DataManager::getInstance().setSoundConfig("Bgm", musicOn);
        CustomAudioManager::getInstance().mute("Bgm"); // the host silenced the game for the video
        ASSERT_TRUE(module().showVideo());
        callBack(host_class::kAdMobVideo, "afterPlayVideo");
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), musicOn ? 0.3f : 0.0f);
    }
    // Takes the recording engine out again, since the installed engine is shared by the whole
    // process.
    engine::AudioEngine::install(nullptr);
}

// No show method has an answer of true, so showVideo() reports failure. The host's callback still
// posts the end once, so it does not depend on the result of the last show.
TEST_F(ZumbraAdModuleTest, AVideoWatchedAfterAShowThatFoundNoNetworkStillRunsTheCallbackOnce) {
    EXPECT_FALSE(module().showVideo());
    EXPECT_FALSE(module().getMovieReady());
    answers["ads/AdMobVideo.hasVideo"] = true;
    EXPECT_TRUE(module().getMovieReady());
    callBack(host_class::kAdMobVideo, "afterPlayVideo");
    EXPECT_EQ(harness->countPosted(event_names::kMovieFinish), 1u);
    // A host without the video class: nothing ready, nothing started.
    engine::HostBridge::install(std::make_shared<engine::InProcessHostBridge>());
    EXPECT_FALSE(module().getMovieReady());
    EXPECT_FALSE(module().showVideo());
}

// A fake host object logs what the node asks of it. The test follows it from creation through
// show, pause and resume to the node's destruction, after which the module must no longer reach
// it.
TEST_F(ZumbraAdModuleTest, TheSelfAdMirrorsItsHostObjectAndIsForgottenWithItsScene) {
    struct HostView : engine::InProcessHostObject {
        std::vector<std::string> log;
    };
    auto view = std::make_shared<HostView>();
    // The methods capture `view` by reference. A copied shared pointer inside the object's own
    // method table would keep the object alive for good. The methods may therefore run only while
    // this local variable exists.
    auto record = [&view](std::string name) {
        view->registerMethod(name,
                             name == "setPosition"  ? "(FFFF)V"
                             : name == "setVisible" ? "(Z)V"
                                                    : "()V",
                             [&view, name](auto arguments) {
                                 std::string entry = name;
                                 for (const auto& argument : arguments) {
                                     // Writes floats as whole numbers and booleans as on or off,
                                     // so setPosition(1, 1, 1, 1) is logged as "setPosition 1 1 1
                                     // 1" and setVisible(false) as "setVisible off".
                                     if (const auto* f = std::get_if<float>(&argument))
                                         entry += " " + std::to_string(int(*f));
                                     if (const auto* b = std::get_if<bool>(&argument)) entry += *b ? " on" : " off";
                                 }
                                 view->log.push_back(entry);
                                 return engine::HostNull{};
                             });
    };
    for (const char* method : {"setPosition", "setVisible", "load", "pause", "resume"})
        record(method);
    // The return type as a JNI descriptor: an L, the class path with slashes, and a semicolon. It
    // completes the signature of createZumbraAd below.
    const std::string module = std::string("L") + POMELINE_ADS_HOST_PACKAGE_PATH + "/ads/HostZumbraAdModule;";
    std::string created;
    bridge->registerStaticMethod(std::string(host_class::kHostZumbraAdModule), "createZumbraAd",
                                 "(Ljava/lang/String;I)" + module, [&](auto arguments) {
                                     created = std::get<std::string>(arguments[0]) + "," +
                                               std::to_string(std::get<int>(arguments[1]));
                                     return engine::HostValue(engine::HostObjectPtr(view));
                                 });
    {
        // The reference keeps the node alive after it leaves the scene. It ends with this block,
        // which the check for a forgotten self ad relies on.
        engine::RefPtr<plugin::ZumbraAdModule> node(ZumbraAdModule::getInstance()->createSelfAd());
        EXPECT_EQ(created, std::string(ad_ids::kMakerAppId) + ",1");
        EXPECT_EQ(view->log,
                  (std::vector<std::string>{"setPosition 0 0 0 0", "setPosition 1 1 1 1", "setVisible off", "load"}));
        EXPECT_FALSE(node->isVisible());
        ZumbraAdModule::getInstance()->showSelfAd();
        EXPECT_TRUE(node->isVisible());
        node->pause();
        node->resume();
        EXPECT_EQ(view->log.back(), "resume");
        EXPECT_EQ(ZumbraAdModule::getInstance()->getSelfAd(), node.get());
        // A screen's self ad joins and leaves the running tree with its screen: the host view follows.
        view->log.clear();
        harness->runScene(engine::Scene::create());
        harness->getRunningScene()->addChild(node.get());
        node->removeFromParent(false);
        EXPECT_EQ(view->log, (std::vector<std::string>{"resume", "pause"}));
    }
    // Releases what the pool still holds. Until then the node could outlive the block, and
    // getSelfAd() would still find it.
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(ZumbraAdModule::getInstance()->getSelfAd(), nullptr) << "destroyed with its scene";
    // The view outlives the node here, so a show or hide that still reached the host would
    // lengthen its log.
    const std::size_t before = view->log.size();
    ZumbraAdModule::getInstance()->showSelfAd();
    ZumbraAdModule::getInstance()->hideSelfAd();
    EXPECT_EQ(view->log.size(), before);
}

TEST_F(ZumbraAdModuleTest, TheMakersInterstitialIsShownThroughItsHostClass) {
    calls.clear();
    plugin::ZumbraInterstitialModule::getInstance()->showInterstitialView();
    EXPECT_EQ(calls, (std::vector<std::string>{"ads/HostZumbraAdModule.showInterstitialView()"}));
}

// Stored counts are brought into 0 to 3 when read: the smallest int and -2 become 0, 99 becomes 3,
// and 1 stays. A log line naming the key is expected exactly when the value had to change.
TEST_F(ZumbraAdModuleTest, AStoredLaunchCountOutOfRangeReadsAsTheNearestCount) {
    const std::pair<int, int> cases[] = {{std::numeric_limits<int>::min(), 0}, {-2, 0}, {99, 3}, {1, 1}};
    for (const auto& [stored, read] : cases) {
        SCOPED_TRACE(stored);
        // Stored before the reset, because the module reads the count when it is next created.
        engine::KeyValueStore::getInstance().setIntegerForKey("APP_LAUNCH_COUNT", stored);
        AdsTesting::resetAll();
        testing_support::LogCapture log;
        EXPECT_EQ(module().getAppLaunchCnt(), read);
        EXPECT_EQ(log.contains("APP_LAUNCH_COUNT"), stored != read);
        module().incrementCount("LAUNCH");
        EXPECT_EQ(module().getAppLaunchCnt(), read - 1) << "counting down from there cannot overflow";
    }
}

} // namespace
