// The host bridge's contract, on the in-process backend: signatures, neutral
// results, lookups made on every call, host exceptions, native callbacks,
// and the text conversions the JNI backend relies on.

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/host/Device.h"
#include "engine/host/HostBridge.h"
#include "engine/host/HostCallbacks.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/host/TextEncoding.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestSupport.h"

using engine::HostBridge;
using engine::HostNull;
using engine::HostType;
using engine::HostValue;

namespace {

// The static HostBridge calls go to whichever bridge is installed, so each test installs a new
// in-process one and keeps its own pointer to it. Through that pointer a test can register or
// remove host methods while the bridge is in use.
class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        bridge = std::make_shared<engine::InProcessHostBridge>();
        HostBridge::install(bridge);
    }
    void TearDown() override {
        HostBridge::install(nullptr);
        // The callback registry is a singleton that outlives the test. Handlers here capture
        // locals by reference, so one left behind could run later on destroyed variables.
        engine::HostCallbacks::getInstance().removeAll();
    }

    std::shared_ptr<engine::InProcessHostBridge> bridge;
};

TEST(HostSignatureTest, ParsesTheKindsOfTheHostContract) {
    struct Case {
        const char* signature;
        std::vector<HostType> parameters;
        HostType result;
    };
    // In the expected kinds java/lang/String has a kind of its own, while any other class name,
    // such as android/view/View, becomes Object.
    const Case cases[] = {
        {"()V", {}, HostType::Void},
        {"()Z", {}, HostType::Bool},
        {"()Ljava/lang/String;", {}, HostType::String},
        {"(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
         {HostType::Int, HostType::String, HostType::String, HostType::String},
         HostType::Void},
        {"(Landroid/view/View;FF)V", {HostType::Object, HostType::Float, HostType::Float}, HostType::Void},
        {"(Ljava/lang/String;I)Landroid/view/View;", {HostType::String, HostType::Int}, HostType::Object},
        {"(Z)V", {HostType::Bool}, HostType::Void},
    };
    for (const Case& test : cases) {
        auto parsed = engine::HostSignature::parse(test.signature);
        // This is an ASSERT because the next lines dereference the parsed result, which is empty
        // when parsing failed.
        ASSERT_TRUE(parsed) << test.signature;
        EXPECT_EQ(parsed->parameters, test.parameters) << test.signature;
        EXPECT_EQ(parsed->result, test.result) << test.signature;
    }
}

TEST(HostSignatureTest, RefusesSignaturesOutsideTheContract) {
    // The refused forms cover missing parentheses, a missing result, void as a parameter, the
    // kinds J, D and arrays, an empty or unterminated class name, text after the result, and an
    // unclosed parameter list.
    for (const char* signature :
         {"", "V", "()", "(V)V", "(J)V", "()D", "([I)V", "(L;)V", "(Ljava/lang/String)V", "()VV", "(I"}) {
        EXPECT_FALSE(engine::HostSignature::parse(signature)) << signature;
    }
}

TEST_F(HostBridgeTest, MissingClassesAndMethodsGiveNeutralResults) {
    // Registering one method makes the class "Present" exist, so the calls below meet two
    // different misses: no class at all for "Absent", and a known class without the wanted method
    // for "Present".
    bridge->registerStaticMethod("Present", "other", "()V", [](auto) { return HostValue(HostNull{}); });
    testing_support::LogCapture log;
    HostBridge::callStaticVoid("Absent", "anything", "()V");
    EXPECT_FALSE(HostBridge::callStaticBool("Absent", "hasVideo", "()Z"));
    EXPECT_EQ(HostBridge::callStaticString("Present", "getCurrentLanguage", "()Ljava/lang/String;"), "");
    // The arguments fit the signature, a string and an int, so the null result comes from the
    // lookup and not from an argument check.
    EXPECT_EQ(HostBridge::callStaticObject("Present", "createBanner", "(Ljava/lang/String;I)Landroid/view/View;",
                                           {std::string("id"), 0}),
              nullptr);
    EXPECT_FALSE(bridge->hasStaticMethod("Present", "other", "(I)V")) << "the signature is part of the name";
    EXPECT_TRUE(bridge->hasStaticMethod("Present", "other", "()V"));
    EXPECT_TRUE(log.contains("Absent.anything ()V not found"));
}

TEST_F(HostBridgeTest, AMissingMethodIsLoggedOnceNotOnEveryCall) {
    testing_support::LogCapture log;
    for (int i = 0; i < 3; ++i)
        HostBridge::callStaticVoid("Quiet", "repeated", "()V");
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(HostBridgeTest, ACallMadeAgainAllocatesNothingWhetherTheMethodIsThereOrNot) {
    if (!allocation_counter::isCounting()) GTEST_SKIP() << "this build's sanitizer keeps its own allocator";
    int shown = 0;
    bridge->registerStaticMethod("Activity", "showAd", "(Z)V", [&shown](auto) {
        ++shown;
        return HostValue(HostNull{});
    });
    testing_support::LogCapture log;
    // The room shows its native ad once a second, on every platform: the call's first time may set
    // things up, its next ones build nothing.
    const auto call = [] {
        HostBridge::callStaticVoid("Activity", "showAd", "(Z)V", {true});
        HostBridge::callStaticVoid("Activity", "hideAd", "(Z)V", {false});
    };
    // This first round is left out of the measurement, because it may set up lookups and write the
    // one log line for hideAd.
    call();
    const long before = allocation_counter::count();
    for (int second = 0; second < 10; ++second)
        call();
    // Each round calls one registered method and one unregistered method, so a zero here covers
    // both the hit and the miss path.
    EXPECT_EQ(allocation_counter::count() - before, 0);
    // One warm-up round plus ten measured ones gives 11, which shows the calls really reached the
    // handler and were not skipped.
    EXPECT_EQ(shown, 11);
    EXPECT_EQ(log.lines().size(), 1u) << "the missing method is reported once";
}

TEST_F(HostBridgeTest, CallsPassArgumentsInOrderAndReturnResults) {
    std::vector<HostValue> received;
    bridge->registerStaticMethod("Host", "take", "(IZFLjava/lang/String;Ljava/lang/String;)Z", [&](auto arguments) {
        // The arguments are copied out so that they can be examined after the call has returned.
        received.assign(arguments.begin(), arguments.end());
        return HostValue(true);
    });
    // The last argument is HostNull in a String position: null fits a string parameter and must
    // not turn into an empty string on the way.
    EXPECT_TRUE(HostBridge::callStaticBool("Host", "take", "(IZFLjava/lang/String;Ljava/lang/String;)Z",
                                           {7, false, 0.5f, std::string("テキスト"), HostNull{}}));
    ASSERT_EQ(received.size(), 5u);
    EXPECT_EQ(std::get<int>(received[0]), 7);
    EXPECT_EQ(std::get<bool>(received[1]), false);
    EXPECT_EQ(std::get<float>(received[2]), 0.5f);
    EXPECT_EQ(std::get<std::string>(received[3]), "テキスト");
    EXPECT_TRUE(std::holds_alternative<HostNull>(received[4])) << "a null string stays null";
}

TEST_F(HostBridgeTest, EveryCallLooksTheMethodUpAgain) {
    // This call is made before the method exists. If the miss were remembered, the later call
    // would not arrive and the count would stay 0; if the hit were remembered, the call after
    // unregisterClass would arrive too and make it 2. Only a lookup on each call gives 1.
    HostBridge::callStaticVoid("Late", "init", "()V");
    int calls = 0;
    bridge->registerStaticMethod("Late", "init", "()V", [&](auto) {
        ++calls;
        return HostValue(HostNull{});
    });
    HostBridge::callStaticVoid("Late", "init", "()V");
    bridge->unregisterClass("Late");
    HostBridge::callStaticVoid("Late", "init", "()V");
    EXPECT_EQ(calls, 1);
}

TEST_F(HostBridgeTest, ArgumentsOrResultsThatBreakTheSignatureSkipTheCall) {
    int calls = 0;
    bridge->registerStaticMethod("Host", "size", "(I)V", [&](auto) {
        ++calls;
        return HostValue(HostNull{});
    });
    // The signature promises a bool but the handler returns a string, so the mismatch shows up
    // only after the handler has run.
    bridge->registerStaticMethod("Host", "ready", "()Z", [](auto) { return HostValue(std::string("yes")); });
    testing_support::LogCapture log;
    // The first call has the right count but the wrong kind, the second has too few arguments.
    // Neither may run the handler.
    HostBridge::callStaticVoid("Host", "size", "(I)V", {std::string("one")});
    HostBridge::callStaticVoid("Host", "size", "(I)V", {});
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(HostBridge::callStaticBool("Host", "ready", "()Z"));
    EXPECT_TRUE(log.contains("arguments do not fit"));
    EXPECT_TRUE(log.contains("another kind"));
}

TEST_F(HostBridgeTest, AHostThatThrowsIsTreatedAsMissing) {
    // The return type is written out because a body that only throws would otherwise be deduced as
    // returning void.
    bridge->registerStaticMethod("Host", "hasVideo", "()Z",
                                 [](auto) -> HostValue { throw std::runtime_error("network down"); });
    testing_support::LogCapture log;
    EXPECT_FALSE(HostBridge::callStaticBool("Host", "hasVideo", "()Z"));
    EXPECT_TRUE(log.contains("network down"));
}

TEST_F(HostBridgeTest, InstanceCallsReachTheObjectsMethods) {
    auto view = std::make_shared<engine::InProcessHostObject>();
    bool visible = false;
    // Instance methods are registered on the object itself, while the static method that hands the
    // object out is registered on the bridge.
    view->registerMethod("setVisible", "(Z)V", [&](auto arguments) {
        visible = std::get<bool>(arguments[0]);
        return HostValue(HostNull{});
    });
    bridge->registerStaticMethod("Ads", "createZumbraAd", "(Ljava/lang/String;I)Lads/HostZumbraAdModule;",
                                 [&](auto) { return HostValue(engine::HostObjectPtr(view)); });

    engine::HostObjectPtr made = HostBridge::callStaticObject(
        "Ads", "createZumbraAd", "(Ljava/lang/String;I)Lads/HostZumbraAdModule;", {std::string("app"), 1});
    ASSERT_EQ(made, view);
    HostBridge::callVoid(made, "setVisible", "(Z)V", {true});
    EXPECT_TRUE(visible);
    EXPECT_FALSE(HostBridge::callBool(made, "missing", "()Z"));
    // The argument is the opposite of the current state, so a call that got through would flip
    // visible to false and be noticed.
    HostBridge::callVoid(nullptr, "setVisible", "(Z)V", {false});
    EXPECT_TRUE(visible) << "a call on no object is skipped";
}

TEST_F(HostBridgeTest, NativeCallbacksReachTheirHandlerAndMayReplaceIt) {
    auto& callbacks = engine::HostCallbacks::getInstance();
    std::vector<int> sizes;
    callbacks.setCallback("ads/AdMob", "onAdLoaded", [&](auto arguments) {
        sizes.push_back(std::get<int>(arguments[0]));
        // The handler clears its own registration while it is still running, so invoke has to cope
        // with the entry changing beneath it. An empty handler counts as none, which is why the
        // second invoke returns false.
        callbacks.setCallback("ads/AdMob", "onAdLoaded", {});
    });
    const HostValue size[] = {2};
    EXPECT_TRUE(callbacks.invoke("ads/AdMob", "onAdLoaded", size));
    testing_support::LogCapture log;
    EXPECT_FALSE(callbacks.invoke("ads/AdMob", "onAdLoaded", size));
    EXPECT_EQ(sizes, std::vector<int>{2});
    EXPECT_TRUE(log.contains("ads/AdMob.onAdLoaded has no handler"));
}

TEST(TextEncodingTest, RoundTripsEveryPlaneAndReplacesMalformedInput) {
    const std::string text = "会話数が回復したよ……🎉 ok";
    std::u16string utf16 = engine::utf8ToUtf16(text);
    EXPECT_EQ(utf16.size(), 16u) << "eleven characters, the emoji as a surrogate pair, three more";
    EXPECT_EQ(engine::utf16ToUtf8(utf16), text);

    // The literal is split because a hex escape takes every hex digit that follows, and "\xffb"
    // would be read as one escape.
    EXPECT_EQ(engine::utf8ToUtf16("a\xff"
                                  "b"),
              u"a\uFFFDb");
    // Each malformed byte gives its own replacement character, so two bad bytes become two U+FFFD,
    // here and in the cut sequence below.
    EXPECT_EQ(engine::utf8ToUtf16("\xc0\xaf"), u"\uFFFD\uFFFD") << "overlong forms are refused";
    EXPECT_EQ(engine::utf8ToUtf16("\xe3\x81"), u"\uFFFD\uFFFD") << "a cut sequence";
    EXPECT_EQ(engine::utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy") << "a lone surrogate";
}

TEST(DeviceTest, LanguageCodeFromTheLocale) {
    // The region is dropped except for zh_CN, which keeps it, while zh_TW becomes plain zh. The
    // locales "C" and "POSIX" and an empty one fall back to English.
    const std::pair<const char*, const char*> cases[] = {
        {"ja_JP.UTF-8", "ja"}, {"en_US.UTF-8", "en"}, {"fr_FR@euro", "fr"}, {"zh_CN.UTF-8", "zh_CN"},
        {"zh_TW.UTF-8", "zh"}, {"C", "en"},           {"POSIX", "en"},      {"", "en"},
        {"ja", "ja"},
    };
    for (const auto& [locale, code] : cases)
        EXPECT_EQ(engine::Device::languageCodeFromLocale(locale), code) << locale;
}

TEST(DeviceTest, JapaneseWithOrWithoutRegion) {
    // "jav" begins with "ja" but is another code, so comparing only the first two letters would
    // give the wrong answer.
    const std::pair<const char*, bool> cases[] = {{"ja", true}, {"ja_JP", true}, {"jav", false}, {"en", false}};
    for (const auto& [code, japanese] : cases) {
        engine::Device::setLanguageCode(code);
        EXPECT_EQ(engine::Device::isJapanese(), japanese) << code;
    }
}

} // namespace
