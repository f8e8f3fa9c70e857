// The JNI backend against a real JVM and the Java test host compiled by the
// build: class and method names, signatures, argument order, UTF-8 text,
// host exceptions, host objects and native callbacks, all proven against
// the real thing. The JVM runs with -Xcheck:jni; its messages are collected
// and every test ends with none.

#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/host/Device.h"
#include "engine/host/HostBridge.h"
#include "engine/host/HostCallbacks.h"
#include "engine/host/jni/JniHostBridge.h"
#include "engine/host/TextEncoding.h"
#include "engine/render/MessageBox.h"
#include "engine/scene/EventDispatcher.h"
#include "game/ads/AdIds.h"
#include "game/ads/AdMobManager.h"
#include "game/ads/AdsTesting.h"
#include "game/ads/plugin/ZumbraAdModule.h"
#include "game/ads/plugin/ZumbraInterstitialModule.h"
#include "game/ads/ZumbraAdModule.h"
#include "game/app/HostClasses.h"
#include "game/app/LanguageManager.h"
#include "game/app/LocalNotification.h"
#include "game/share/NativeLauncher.h"
#include "game/share/ShareConfig.h"
#include "game/state/DataManager.h"
#include "game/state/EventNames.h"
#include "tests/app/AppTestFixture.h"

namespace {

using engine::HostBridge;
using engine::HostValue;

// The string is a function-local static, so it is created on first use and is ready even for
// messages the JVM prints while it is starting.
std::string& jvmMessages() {
    static std::string messages;
    return messages;
}

// The JVM calls this in place of vfprintf, so it has that function's parameters and C linkage. The
// stream is ignored and the text is appended to jvmMessages. A message longer than 1023 characters
// is stored cut, but the return value is still its full length, as vfprintf would report: 1500
// characters store 1023 and return 1500.
extern "C" jint collectJvmMessage(FILE*, const char* format, va_list arguments) {
    char line[1024];
    int length = std::vsnprintf(line, sizeof line, format, arguments);
    jvmMessages() += line;
    return length;
}

// One JVM per process: the JNI cannot make a second one.
JavaVM* javaVm() {
    // The lambda runs once, on the first call, and its result is kept even when it is null. After
    // a failed start every test therefore fails in SetUp, with no second attempt.
    static JavaVM* vm = [] {
        // The option below only points into this string, so it has to stay alive until
        // JNI_CreateJavaVM returns.
        std::string classPath = std::string("-Djava.class.path=") + POMELINE_JAVA_CLASSES_DIR;
        JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                                  {const_cast<char*>("-Xcheck:jni"), nullptr},
                                  {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&collectJvmMessage)}};
        // The 3 is the number of options and must match the array. JNI_FALSE makes the JVM refuse
        // to start on an option it does not recognise.
        JavaVMInitArgs arguments{JNI_VERSION_1_8, 3, options, JNI_FALSE};
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        // The thread that creates the JVM is attached to it from then on, which is why tests on
        // this thread can use GetEnv without attaching first.
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &arguments) != JNI_OK) return (JavaVM*)nullptr;
        return created;
    }();
    return vm;
}

class JniBridgeTest : public AppTest {
protected:
    void SetUp() override {
        // The base is set up first so that the JNI bridge installed below is the one the test body
        // talks to.
        AppTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against a null JVM.
        ASSERT_NE(javaVm(), nullptr) << "the JVM did not start";
        HostBridge::install(std::make_shared<engine::JniHostBridge>(javaVm()));
        // Clearing comes last, which drops what the JVM printed while starting and while the
        // bridge was built. TearDown then judges only what came after.
        jvmMessages().clear();
    }
    void TearDown() override {
        // This is an EXPECT, so the clean-up below still runs when messages were found. A derived
        // fixture that cleans up before calling this TearDown has its own host calls checked as
        // well.
        EXPECT_EQ(jvmMessages(), "") << "the JVM reported misuse";
        engine::HostCallbacks::getInstance().removeAll();
        AppTest::TearDown();
    }

    // The log is kept in the Java host, and the one JVM lives on from test to test. A test that
    // schedules notifications should take the log before it ends, or the next reader finds its
    // entries.
    static std::string takeNotificationLog() {
        return HostBridge::callStaticString(host_class::kLocalNotification, "takeLog", "()Ljava/lang/String;");
    }
    static void setHostLanguage(const std::string& code) {
        HostBridge::callStaticVoid(host_class::kAppActivity, "setLanguage", "(Ljava/lang/String;)V", {code});
    }
    // Builds the pair of UTF-16 units and code points that the Java host appends to each scheduled
    // notification, so both sides must agree on the text's length. The body in the first test has
    // 20 characters and one emoji, which gives "22|21".
    static std::string lengths(const std::string& text) {
        std::u16string utf16 = engine::utf8ToUtf16(text);
        std::size_t codePoints = 0;
        // Every unit counts except a low surrogate (DC00 to DFFF), so a surrogate pair is counted
        // once, by its high half.
        for (char16_t unit : utf16)
            codePoints += unit < 0xDC00 || unit > 0xDFFF;
        return std::to_string(utf16.size()) + "|" + std::to_string(codePoints);
    }
};

TEST_F(JniBridgeTest, NotificationsReachTheJavaHostInItsOrderWithTheTextIntact) {
    const std::string body = "会話数が回復したよ……僕に会いに来て……🎉";
    LocalNotification::Data* data = LocalNotification::Data::create();
    data->setFireDate(3600);
    data->setAlertAction("ポムリーヌ");
    data->setAlertBody(body);
    LocalNotification::scheduleLocal(data, 0);
    // The same object is changed and scheduled again. The first log entry must still show the old
    // delay and body, and the empty body must arrive as an empty string with lengths 0|0.
    data->setFireDate(0);
    data->setAlertBody("");
    LocalNotification::scheduleLocal(data, 1);
    LocalNotification::clearAllLocal();

    EXPECT_EQ(takeNotificationLog(), "schedule 3600|ポムリーヌ|ポムリーヌ|" + body + "|" + lengths(body) +
                                         "\nschedule 0|ポムリーヌ|ポムリーヌ||0|0\nclear\n");
}

TEST_F(JniBridgeTest, TheDeviceLanguageComesFromTheJavaHost) {
    // zh_CN and zh_TW map to different numbers, so the region has to survive the trip from Java.
    const std::pair<const char*, int> cases[] = {{"ja", 10}, {"en", 0}, {"zh_CN", 2}, {"zh_TW", 1}, {"fr", 3}};
    for (const auto& [code, number] : cases) {
        setHostLanguage(code);
        EXPECT_EQ(LanguageManager::getCurrentLanguage(), number) << code;
    }
    setHostLanguage("ja");
    EXPECT_EQ(LanguageManager::getLanguageFileName(), "ja.json");
}

TEST_F(JniBridgeTest, TheEnginesDeviceLanguageIsTheJavaHostsNotTheProcessLocale) {
    const char* previous = std::getenv("LC_ALL");
    // The value is copied because setenv may invalidate the pointer getenv returned. Afterwards
    // previous is only tested for null, never read through.
    const std::string saved = previous ? previous : "";
    engine::Device::setLanguageCode(""); // nothing set by a host: the engine asks the Java host
    // The locale says the opposite of the host each time; the host wins.
    const struct {
        const char* locale;
        const char* hostCode;
        bool japanese;
    } cases[] = {{"ja_JP.UTF-8", "en", false}, {"C", "ja", true}, {"en_US.UTF-8", "ja", true}};
    for (const auto& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        setHostLanguage(c.hostCode);
        EXPECT_EQ(engine::Device::getLanguageCode(), c.hostCode) << c.locale;
        EXPECT_EQ(engine::Device::isJapanese(), c.japanese) << c.locale;
    }
    // A variable that was not set is removed again and not set to an empty string, since the two
    // are different states of the environment.
    previous ? setenv("LC_ALL", saved.c_str(), 1) : unsetenv("LC_ALL");
    engine::Device::setLanguageCode("ja");
}

TEST_F(JniBridgeTest, ANativeThreadThatCallsTheHostIsDetachedWhenItExits) {
    // Looks for a live Java thread carrying the name the bridge gives to threads it attaches. It
    // is itself a host call, so it can be made from the worker as well as from the test's thread.
    const auto aliveInJava = [] {
        return HostBridge::callStaticBool(host_class::kAppActivity, "isThreadAlive", "(Ljava/lang/String;)Z",
                                          {std::string(engine::JniHostBridge::kAttachedThreadName)});
    };
    // No earlier thread of that name may still be alive, or the checks after the join would mean
    // nothing.
    ASSERT_FALSE(aliveInJava());
    // The second round shows that a new thread can attach under the same name after the first one
    // has been detached.
    for (int round = 0; round < 2; ++round) {
        std::string language;
        bool attachedWhileRunning = false;
        // The worker never attaches itself, so its first host call has to do it. It only stores
        // results in locals; they are read after join, which makes a lock unnecessary.
        std::thread worker([&] {
            language =
                HostBridge::callStaticString(host_class::kAppActivity, "getCurrentLanguage", "()Ljava/lang/String;");
            attachedWhileRunning = aliveInJava();
        });
        worker.join();
        EXPECT_EQ(language, "ja") << "the worker reached the host";
        EXPECT_TRUE(attachedWhileRunning) << "the worker ran as an attached thread";
        // join returns only when the thread has ended, so the detach has to be part of the
        // thread's own exit and cannot be left for later.
        EXPECT_FALSE(aliveInJava()) << "the worker's Java thread outlived it (round " << round << ")";
    }
}

TEST_F(JniBridgeTest, BooleansCrossBothWays) {
    // Both values are sent in turn, so a flag that is stuck at either one fails one of the two
    // rounds.
    for (bool shown : {true, false}) {
        HostBridge::callStaticVoid(host_class::kAppActivity, "showNativeAd", "(Z)V", {shown});
        EXPECT_EQ(HostBridge::callStaticBool(host_class::kAppActivity, "isNativeAdShown", "()Z"), shown);
    }
}

TEST_F(JniBridgeTest, MissingClassesMethodsAndSignaturesGiveNeutralResults) {
    testing_support::LogCapture log;
    // The three calls miss in different ways: no such class, a class without the method, and a
    // method whose signature differs. In JNI a failed lookup leaves a Java exception pending,
    // which must be cleared before the next call or the checker reports it.
    EXPECT_FALSE(HostBridge::callStaticBool("Nowhere", "hasVideo", "()Z"));
    EXPECT_EQ(HostBridge::callStaticString(host_class::kAppActivity, "getLanguage", "()Ljava/lang/String;"), "");
    HostBridge::callStaticVoid(host_class::kLocalNotification, "clearAllLocal", "(I)V", {1});
    // An empty log shows that the clearAllLocal call with the extra int did not fall through to
    // the real "()V" method.
    EXPECT_EQ(takeNotificationLog(), "") << "a wrong signature is a different, missing method";
    EXPECT_TRUE(HostBridge::get().hasStaticMethod(host_class::kLocalNotification, "clearAllLocal", "()V"));
    EXPECT_FALSE(HostBridge::get().hasStaticMethod(host_class::kLocalNotification, "clearAllLocal", "(I)V"));
    EXPECT_FALSE(HostBridge::get().hasStaticMethod("Nowhere", "clearAllLocal", "()V"));
    EXPECT_TRUE(log.contains("Nowhere.hasVideo ()Z not found"));
}

TEST_F(JniBridgeTest, AJavaExceptionIsClearedAndTreatedAsMissing) {
    testing_support::LogCapture log;
    // The Java method throws. Most JNI functions may not be called while an exception is pending,
    // so the bridge has to clear it and return the neutral false; the language calls below then
    // show that the environment is usable again.
    EXPECT_FALSE(HostBridge::callStaticBool("Faulty", "hasVideo", "()Z"));
    EXPECT_TRUE(log.contains("java.lang.IllegalStateException: no network"));
    setHostLanguage("en");
    EXPECT_EQ(LanguageManager::getCurrentLanguage(), 0) << "the next call works normally";
    EXPECT_EQ(HostBridge::callStaticString("Faulty", "nothing", "()Ljava/lang/String;"), "") << "null reads as empty";
}

TEST_F(JniBridgeTest, NativeCallbacksReachTheGamesHandlers) {
    auto& callbacks = engine::HostCallbacks::getInstance();
    std::vector<std::string> received;
    for (const char* method : {"success", "cancelled", "fail"}) {
        // method is captured by value, because the loop variable is gone by the time the handler
        // runs.
        callbacks.setCallback(std::string(host_class::kTwitter), method,
                              [&received, method](auto) { received.emplace_back(method); });
    }
    callbacks.setCallback(std::string(host_class::kAdMob), "onAdLoaded", [&received](auto arguments) {
        received.push_back("loaded " + std::to_string(std::get<int>(arguments[0])));
    });

    // The codes are sent as 1, 2, 0, which the Java class answers with success, cancelled and
    // fail, in the order of the expected list.
    for (int code : {1, 2, 0})
        HostBridge::callStaticVoid(host_class::kTwitter, "finish", "(I)V", {code});
    HostBridge::callStaticVoid(host_class::kAdMob, "reportLoaded", "(I)V", {2});
    EXPECT_EQ(received, (std::vector<std::string>{"success", "cancelled", "fail", "loaded 2"}));
}

TEST_F(JniBridgeTest, StringArgumentsMayBeNull) {
    // The third text is empty and the fourth is null. They must stay distinct, so the host reports
    // nothing between the bars for the one and "(null)" for the other.
    HostBridge::callStaticVoid(host_class::kTwitter, "share",
                               "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                               {std::string("title"), std::string("text #tag"), std::string(), engine::HostNull{}});
    EXPECT_EQ(HostBridge::callStaticString(host_class::kTwitter, "getLastShare", "()Ljava/lang/String;"),
              "title|text #tag||(null)");
}

TEST_F(JniBridgeTest, HostObjectsAreKeptAndTakeInstanceCalls) {
    // JNI matches the full signature including the result's class, so the module's own type has to
    // be named with its package path; a base class such as android/view/View would not be found.
    const std::string module = std::string("L") + POMELINE_HOST_PACKAGE_PATH + "/ads/HostZumbraAdModule;";
    engine::HostObjectPtr view = HostBridge::callStaticObject(
        host_class::kHostZumbraAdModule, "createZumbraAd", "(Ljava/lang/String;I)" + module, {std::string("app"), 1});
    ASSERT_NE(view, nullptr);
    HostBridge::callVoid(view, "load", "()V");
    HostBridge::callVoid(view, "setVisible", "(Z)V", {false});
    HostBridge::callVoid(view, "pause", "()V");
    // callMethod is used directly because the result is a string. It returns an optional that is
    // empty when the call could not be made, hence the ASSERT before the value is read.
    auto described = HostBridge::get().callMethod(*view, "describe", "()Ljava/lang/String;", {});
    ASSERT_TRUE(described);
    // "app" and the first 1 are the arguments given at creation, false is what setVisible passed,
    // and the last entry comes from pause.
    EXPECT_EQ(std::get<std::string>(*described), "app|1|false|1||paused");
}

// On Android, FindClass on a thread attached from native code sees only the system's classes, so
// the bridge can be given the application's class loader. Here the JVM's system loader plays that
// part.
TEST_F(JniBridgeTest, ClassesAreFoundThroughAGivenClassLoader) {
    JNIEnv* env = nullptr;
    ASSERT_EQ(javaVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8), JNI_OK);
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID systemLoader = env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = env->CallStaticObjectMethod(loaderClass, systemLoader);
    ASSERT_FALSE(env->ExceptionCheck());
    ASSERT_NE(loader, nullptr);
    HostBridge::install(std::make_shared<engine::JniHostBridge>(javaVm(), POMELINE_HOST_PACKAGE_PATH, loader));
    // The local references are dropped as soon as the bridge exists, so the calls below work only
    // if the bridge holds a reference of its own to the loader.
    env->DeleteLocalRef(loader);
    env->DeleteLocalRef(loaderClass);

    setHostLanguage("ko");
    EXPECT_EQ(LanguageManager::getCurrentLanguage(), 9);
    // A failed lookup has to be neutral on this path too, and the exception it raises must not
    // stay pending.
    EXPECT_FALSE(HostBridge::callStaticBool("Nowhere", "hasVideo", "()Z"));
}

TEST_F(JniBridgeTest, ManyCallsLeaveNoLocalReferencesBehind) {
    setHostLanguage("ja");
    // Local references are normally freed when a native method returns to Java, but this thread
    // never entered from Java. Each round passes one string back and three strings in, so a
    // reference kept per round would pile up through all 5000 rounds.
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(LanguageManager::getCurrentLanguage(), 10);
        HostBridge::callStaticVoid(host_class::kLocalNotification, "scheduleLocal",
                                   "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                                   {i, std::string("t"), std::string("t"), std::string("b")});
    }
    // Empties the Java log of the 5000 entries so that they do not turn up in a later test.
    takeNotificationLog();
    JNIEnv* env = nullptr;
    ASSERT_EQ(javaVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8), JNI_OK);
    // With leaks the thread's table would hold thousands; a fresh frame of
    // a modest size must still be possible and the checker must stay quiet.
    ASSERT_EQ(env->PushLocalFrame(64), 0);
    // Each pushed frame must be popped. The null argument means that no reference is carried out
    // of it.
    env->PopLocalFrame(nullptr);
}

// Sharing and advertising: every call of theirs reaches the Java host by its
// class, name and signature with its arguments in order, and the Java
// host's native callbacks come back into the game.

class JniShareAdsTest : public JniBridgeTest {
protected:
    // The base comes first because taking the host log needs the JNI bridge to be installed. The
    // log is taken after the reset, so each test starts with an empty log and sees only the calls
    // it causes itself.
    void SetUp() override {
        JniBridgeTest::SetUp();
        AdsTesting::resetAll();
        takeHostLog();
        // The presenter and the listeners below capture this fixture, so TearDown has to remove
        // them before the object is destroyed.
        engine::MessageBox::setPresenter(
            [this](const std::string& message, const std::string& title) { boxes.push_back(title + ": " + message); });
        for (std::string_view event :
             {event_names::kFever, event_names::kMovieFinish, event_names::kTweetVoiceComplete})
            engine::EventDispatcher::getInstance().addCustomEventListener(
                std::string(event), [this, event](const engine::CustomEvent&) { posted.emplace_back(event); });
    }
    // The ads are reset while the JNI bridge is still installed and before the base compares the
    // JVM's messages, so any misuse during this clean-up also fails the test.
    void TearDown() override {
        AdsTesting::resetAll();
        engine::EventDispatcher::getInstance().removeAllEventListeners();
        engine::MessageBox::setPresenter({});
        JniBridgeTest::TearDown();
    }
    // Sharing and ads write to one Java log, joined by semicolons in call order. Taking it also
    // empties it, so successive calls return only what happened in between.
    static std::string takeHostLog() { return HostBridge::callStaticString("HostLog", "take", "()Ljava/lang/String;"); }

    // Each entry is stored as "title: message", although the presenter receives the message first.
    std::vector<std::string> boxes;
    std::vector<std::string> posted;
};

TEST_F(JniShareAdsTest, SharesReachTheJavaHostAndItsAnswersComeBack) {
    NativeLauncher::initTwitter();
    NativeLauncher::initFacebook();
    EXPECT_EQ(takeHostLog(), "Twitter.init;Facebook.init");

    DataManager::getInstance().setFeverCnt(1);
    NativeLauncher::tweet(nullptr, "/data/share.png");
    // The Java class reports its last share as title|text|url|image. The checks below pin the
    // start, the short link somewhere in the text and the end, and leave the rest of the wording
    // free.
    const std::string tweeted =
        HostBridge::callStaticString(host_class::kTwitter, "getLastShare", "()Ljava/lang/String;");
    EXPECT_EQ(tweeted.substr(0, share_config::kAppTitle.size() + 1), std::string(share_config::kAppTitle) + "|");
    EXPECT_NE(tweeted.find(std::string(share_config::kStoreShortUrl)), std::string::npos) << tweeted;
    const std::string tail = "|" + std::string(share_config::kStoreUrl) + "|/data/share.png";
    EXPECT_EQ(tweeted.substr(tweeted.size() - tail.size()), tail);
    HostBridge::callStaticVoid(host_class::kTwitter, "finish", "(I)V", {0});
    EXPECT_EQ(boxes, (std::vector<std::string>{"Twitter公式アプリをインストールしてください。: シェアできません"}));

    NativeLauncher::facebook(nullptr, "/data/share.png");
    const std::string shared = takeHostLog();
    EXPECT_NE(shared.find("|" + std::string(share_config::kStoreUrl) + "|/data/share.png"), std::string::npos)
        << shared;
    // Code 2 is a cancel and must post nothing. The image is then shared again and finished with
    // code 1, so the single fever event can only come from that success.
    HostBridge::callStaticVoid(host_class::kFacebookShare, "finish", "(I)V", {2});
    EXPECT_TRUE(posted.empty()) << "a cancel starts nothing";
    NativeLauncher::facebook(nullptr, "/data/share.png");
    HostBridge::callStaticVoid(host_class::kFacebookShare, "finish", "(I)V", {1});
    EXPECT_EQ(posted, (std::vector<std::string>{std::string(event_names::kFever)}));

    // No image is passed here, so the fourth argument has to reach Java as null and not as an
    // empty path.
    NativeLauncher::tweetText(nullptr, "voice", "VOICE");
    EXPECT_EQ(HostBridge::callStaticString(host_class::kTwitter, "getLastShare", "()Ljava/lang/String;"),
              std::string(share_config::kAppTitle) + "|voice|" + std::string(share_config::kStoreUrl) + "|(null)");
    HostBridge::callStaticVoid(host_class::kTwitter, "finish", "(I)V", {1});
    EXPECT_EQ(posted.back(), event_names::kTweetVoiceComplete);

    // The box from the failed tweet and the earlier log entries are dropped, so both lists can be
    // compared exactly below.
    boxes.clear();
    takeHostLog();
    NativeLauncher::saveImage("/data/ok.png");
    NativeLauncher::saveImage("/data/broken.png");
    EXPECT_EQ(takeHostLog(), "Image.save /data/ok.png;Image.save /data/broken.png");
    // Builds the expected box from the language table in the fixture's "title: message" form, so
    // the check does not depend on the current language.
    auto box = [](const char* title, const char* message) {
        return LanguageManager::getString(title) + ": " + LanguageManager::getString(message);
    };
    EXPECT_EQ(boxes, (std::vector<std::string>{box("title_message_story_success", "content_message_story_success"),
                                               box("title_failure_purchase", "message_story")}));
}

TEST_F(JniShareAdsTest, TheAdNetworksAreCalledInTheJavaHostAndItsReportsDriveTheFallback) {
    AdMobManager& manager = AdMobManager::getInstance();
    const std::string footer(ad_ids::kFooter.adMob);
    const std::string rectangle(ad_ids::kRectangle.adMob);
    const std::string interstitial(ad_ids::kInterstitial.adMob);
    // Merely getting the manager creates the ads. The trailing numbers 0, 1 and 2 stand for the
    // footer, the rectangle and the interstitial, and the Java host sends the same numbers back in
    // its reports.
    EXPECT_EQ(takeHostLog(), "AdMob.createBanner " + footer + " 0;AdBase.setPosition AdMob0 0.5 0.0;" +
                                 "AdMob.createBanner " + rectangle + " 1;AdBase.setPosition AdMob1 0.5 0.04;" +
                                 "AdMob.createInterstitial " + interstitial + " 2;AppLovin.loadNativeAds 1");
    manager.showFooter();
    // The calls made by showFooter itself are thrown away, so the text taken next holds only what
    // the loaded report caused.
    takeHostLog();
    HostBridge::callStaticVoid(host_class::kAdMob, "reportLoaded", "(I)V", {0});
    const std::string shown = takeHostLog();
    EXPECT_NE(shown.find("AdMob.showBanner 0"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Nend.showBanner 0"), std::string::npos) << shown;

    // Each failure report for ad 2 makes the game create the interstitial at the next network:
    // AdMob's leads to Facebook, Facebook's to AppLovin and AppLovin's to Nend.
    HostBridge::callStaticVoid(host_class::kAdMob, "reportFailed", "(I)V", {2});
    HostBridge::callStaticVoid(host_class::kFacebookAds, "reportFailed", "(I)V", {2});
    HostBridge::callStaticVoid(host_class::kAppLovin, "reportFailed", "(I)V", {2});
    EXPECT_EQ(takeHostLog(), "Facebook.createInterstitial " + std::string(ad_ids::kInterstitial.facebook) +
                                 " 2;AppLovin.createInterstitial [] 2;Nend.createInterstitial " +
                                 std::string(ad_ids::kInterstitial.nendApiKey) + " " +
                                 std::to_string(ad_ids::kInterstitial.nendSpotId) + " 2");

    // With AppLovin answering that it shows, the attempt ends there: AdMob and Facebook are asked
    // first, and Nend does not appear in the log.
    HostBridge::callStaticVoid(host_class::kAppLovin, "setShows", "(Z)V", {true});
    manager.showInterstitialAd();
    EXPECT_EQ(takeHostLog(), "AdMob.showInterstitial;Facebook.showInterstitial;AppLovin.showInterstitial");
    // The switch is state in the Java host, which outlives the test, so it is put back.
    HostBridge::callStaticVoid(host_class::kAppLovin, "setShows", "(Z)V", {false});

    manager.showNativeAd();
    EXPECT_TRUE(HostBridge::callStaticBool(host_class::kAppActivity, "isNativeAdShown", "()Z"));
    manager.hideNativeAd();
    EXPECT_FALSE(HostBridge::callStaticBool(host_class::kAppActivity, "isNativeAdShown", "()Z"));
}

TEST_F(JniShareAdsTest, AVideoWatchedInTheJavaHostEndsInMovieFinish) {
    ZumbraAdModule* module = ZumbraAdModule::getInstance();
    // Getting the module creates the video ad first, then everything AdMobManager sets up, and
    // last the module's own interstitial. The exact string pins that order.
    EXPECT_EQ(takeHostLog(), "AdMobVideo.createAdMobVideo;" + std::string("AdMob.createBanner ") +
                                 std::string(ad_ids::kFooter.adMob) + " 0;AdBase.setPosition AdMob0 0.5 0.0;" +
                                 "AdMob.createBanner " + std::string(ad_ids::kRectangle.adMob) +
                                 " 1;AdBase.setPosition AdMob1 0.5 0.04;AdMob.createInterstitial " +
                                 std::string(ad_ids::kInterstitial.adMob) +
                                 " 2;AppLovin.loadNativeAds 1;HostZumbraAdModule.createInterstitial " +
                                 std::string(ad_ids::kMakerAppId) + " 0");
    EXPECT_TRUE(module->getMovieReady());
    EXPECT_TRUE(module->showVideo());
    EXPECT_EQ(takeHostLog(), "AdMobVideo.showAdMobVideo;AdMobVideo.showAppLovinVideo");
    // Showing the video must not post the event yet. It comes only when the Java host reports the
    // finish.
    EXPECT_TRUE(posted.empty());
    HostBridge::callStaticVoid(host_class::kAdMobVideo, "finish", "()V");
    EXPECT_EQ(posted, (std::vector<std::string>{std::string(event_names::kMovieFinish)}));

    plugin::ZumbraInterstitialModule::getInstance()->showInterstitialView();
    EXPECT_EQ(takeHostLog(), "HostZumbraAdModule.showInterstitialView");
}

TEST_F(JniShareAdsTest, TheSelfAdViewMirrorsItsJavaObject) {
    // The RefPtr holds the view for the whole test, since createSelfAd hands over a raw pointer.
    engine::RefPtr<plugin::ZumbraAdModule> view(ZumbraAdModule::getInstance()->createSelfAd());
    ASSERT_NE(view->getHostObject(), nullptr) << "the Java module made the view";
    // A call that could not be made gives an empty string, so the comparison fails with readable
    // text and no empty optional is dereferenced.
    auto describe = [&view] {
        auto described = HostBridge::get().callMethod(*view->getHostObject(), "describe", "()Ljava/lang/String;", {});
        return described ? std::get<std::string>(*described) : std::string();
    };
    EXPECT_EQ(describe(), std::string(ad_ids::kMakerAppId) + "|1|false|1|1.0,1.0,1.0,1.0");
    // The module is told to show, not the view, so the change from false to true proves that the
    // module kept hold of the view it created. pause and resume go through the view and are
    // appended in order.
    ZumbraAdModule::getInstance()->showSelfAd();
    view->pause();
    view->resume();
    EXPECT_EQ(describe(), std::string(ad_ids::kMakerAppId) + "|1|true|1|1.0,1.0,1.0,1.0|paused|resumed");
}

} // namespace
