/*
 * Surrounds each test with replaceable process-wide services and removes them afterwards. SetUp
 * installs the sandbox, the recording audio engine and the in-process host, and only then resets
 * the singletons, so that their first use meets the services of this test. Calls to the host end
 * in lambdas that write to the fixture's own members, where tests read them. TearDown goes the
 * other way: pooled objects and singletons first, then the services, the sandbox last.
 */
#include "tests/app/AppTestFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/host/Device.h"
#include "engine/host/HostBridge.h"
#include "engine/scene/Director.h"
#include "engine/ui/ButtonFeedback.h"
#include "game/app/CustomAudioManagerTesting.h"
#include "game/app/HostClasses.h"
#include "game/state/DataManagerTesting.h"

using engine::HostNull;
using engine::HostValue;

void AppTest::SetUp() {
    sandbox_.emplace(std::vector<std::string>{content.path()}, store.path(), kNow);
    analytics = sandbox_->analytics;
    audio = std::make_shared<engine::RecordingAudioEngine>();
    engine::AudioEngine::install(audio);

    host = std::make_shared<engine::InProcessHostBridge>();
    // The host finds a method by class, name and JNI signature. This one takes an int and three
    // strings, which is the order in which the arguments are unpacked.
    host->registerStaticMethod(std::string(host_class::kLocalNotification), "scheduleLocal",
                               "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", [this](auto arguments) {
                                   scheduled.push_back(
                                       {std::get<int>(arguments[0]), std::get<std::string>(arguments[1]),
                                        std::get<std::string>(arguments[2]), std::get<std::string>(arguments[3])});
                                   return HostValue(HostNull{});
                               });
    host->registerStaticMethod(std::string(host_class::kLocalNotification), "clearAllLocal", "()V", [this](auto) {
        ++clearCalls;
        return HostValue(HostNull{});
    });
    host->registerStaticMethod(std::string(host_class::kAppActivity), "getCurrentLanguage", "()Ljava/lang/String;",
                               [this](auto) { return HostValue(hostLanguage); });
    engine::HostBridge::install(host);

    DataManagerTesting::resetInstance();
    CustomAudioManagerTesting::resetInstance();
}

void AppTest::TearDown() {
    // Objects a test created and never put in a tree (notification data) are released here, as after a frame.
    engine::AutoreleasePool::getInstance().drain();
    CustomAudioManagerTesting::resetInstance();
    DataManagerTesting::resetInstance();
    engine::HostBridge::install(nullptr);
    engine::AudioEngine::install(nullptr);
    sandbox_.reset();
}

void RunningAppTest::TearDown() {
    engine::setButtonFeedbackSound(nullptr);
    // Scenes are dropped and the pool drained while audio, host and singletons still exist; the
    // base TearDown, which removes those, must therefore come last.
    engine::Director::getInstance().reset();
    engine::AutoreleasePool::getInstance().drain();
    engine::Device::setLanguageCode("ja");
    AppTest::TearDown();
}

void AppTest::removeNotificationHost() { host->unregisterClass(host_class::kLocalNotification); }
