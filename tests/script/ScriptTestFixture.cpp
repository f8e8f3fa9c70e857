#include "tests/script/ScriptTestFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/host/Device.h"
#include "engine/host/HostBridge.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/MessageBox.h"
#include "engine/scene/Director.h"
#include "game/app/CustomAudioManagerTesting.h"
#include "game/script/ScriptRoutes.h"
#include "game/state/DataManagerTesting.h"

void ScriptSceneTest::SetUp() {
    // The temporary content folder is listed before the shipped one, so a file written by
    // writeContent is found first.
    sandbox_.emplace(std::vector<std::string>{content.path(), testing_support::sourcePath("content/res/")},
                     store.path(), kNow);
    analytics = sandbox_->analytics;
    audio = std::make_shared<engine::RecordingAudioEngine>();
    engine::AudioEngine::install(audio);
    DataManagerTesting::resetInstance();
    CustomAudioManagerTesting::resetInstance();
    engine::MessageBox::setPresenter([](const std::string&, const std::string&) {});
    ScriptRoutes::get() = ScriptRoutes::defaults();
    // The route lambdas capture this and must not outlive the fixture, which is why TearDown
    // assigns the defaults again.
    ScriptRoutes::get().newRoom = [this] {
        ++roomsBuilt;
        engine::Scene* room = engine::Scene::create();
        room->setName("Room");
        return room;
    };
    ScriptRoutes::get().countAdPacing = [this](std::string_view kind) { pacing.emplace_back(kind); };
    ScriptRoutes::get().rewardedVideoReady = [this] { return videoReady; };
    auto host = std::make_shared<engine::InProcessHostBridge>();
    // hostLanguage is read when the host is asked, so a case can still change it after SetUp.
    host->registerStaticMethod(std::string(engine::Device::kHostActivityClass),
                               std::string(engine::Device::kGetCurrentLanguage),
                               std::string(engine::Device::kGetCurrentLanguageSignature),
                               [this](auto) { return engine::HostValue(hostLanguage); });
    engine::HostBridge::install(host);
    // Cases override shipped layouts: no timeline read by an earlier case may stand in for them.
    engine::LayoutLoader::clearCache();
    harness.emplace();
}

void ScriptSceneTest::TearDown() {
    harness.reset();
    // Objects the harness let go of may still wait in the pool; they are drained while the
    // singletons and doubles they might use still stand.
    engine::AutoreleasePool::getInstance().drain();
    ScriptRoutes::get() = ScriptRoutes::defaults();
    engine::MessageBox::setPresenter(nullptr);
    CustomAudioManagerTesting::resetInstance();
    DataManagerTesting::resetInstance();
    engine::AudioEngine::install(nullptr);
    engine::HostBridge::install(nullptr);
    sandbox_.reset();
}

std::vector<std::string> ScriptSceneTest::played(engine::RecordingAudioEngine::Player player) const {
    std::vector<std::string> paths;
    for (const auto& playback : audio->playbacks())
        if (playback.player == player) paths.push_back(playback.path);
    return paths;
}

void ScriptSceneTest::tapScreen() { harness->tapAt(engine::Vec2{375, 700}); }
