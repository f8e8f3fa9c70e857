#include "tests/app/AppTestFixture.h"

#include "engine/base/Clock.h"
#include "engine/host/HostBridge.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "game/app/CustomAudioManagerTesting.h"
#include "game/app/HostClasses.h"
#include "game/state/DataManagerTesting.h"

using engine::HostNull;
using engine::HostValue;

void AppTest::SetUp() {
    auto& files = engine::FileUtils::getInstance();
    previousRoot_ = files.getResourceRoot();
    previousSearchPaths_ = files.getSearchPaths();
    files.setSearchPaths({content.path()});
    engine::KeyValueStore::getInstance().close();
    files.setWritablePath(store.path());
    engine::Clock::setFixedTime(kNow);

    audio = std::make_shared<engine::RecordingAudioEngine>();
    engine::AudioEngine::install(audio);
    analytics = std::make_shared<engine::RecordingAnalytics>();
    engine::Analytics::setSink(analytics);

    host = std::make_shared<engine::InProcessHostBridge>();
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
    CustomAudioManagerTesting::resetInstance();
    DataManagerTesting::resetInstance();
    engine::HostBridge::install(nullptr);
    engine::AudioEngine::install(nullptr);
    engine::Analytics::setSink(nullptr);
    engine::Clock::clearFixedTime();
    engine::KeyValueStore::getInstance().close();
    auto& files = engine::FileUtils::getInstance();
    files.setResourceRoot(previousRoot_);
    files.setSearchPaths(previousSearchPaths_);
}

void AppTest::removeNotificationHost() { host->unregisterClass(host_class::kLocalNotification); }
