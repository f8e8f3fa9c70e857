/*
 * Builds a private game environment for each script test and dismantles it afterwards. SetUp lays
 * down the sandbox first, then fresh managers, recorders and a host, and starts the scene harness
 * last; TearDown begins with the harness and ends with the sandbox. While a case runs, scenes that
 * leave for a room arrive in the ScriptFlow overrides, which either call the real GameFlow or show
 * an empty scene. The overrides read their switches from the test object and leave their counts
 * there for the case to check.
 */
#include "tests/script/ScriptTestFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/host/Device.h"
#include "engine/host/HostBridge.h"
#include "engine/host/InProcessHostBridge.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/MessageBox.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionFade.h"
#include "game/app/CustomAudioManagerTesting.h"
#include "game/state/DataManagerTesting.h"

// The header declares test_ before installed_, so the reference to the test is already bound when
// this flow is handed to installed_.
ScriptSceneTest::ScriptFlow::ScriptFlow(ScriptSceneTest& test) : test_(test), installed_(*this) {}

void ScriptSceneTest::ScriptFlow::chapterToRoom() {
    if (test_.realRooms) return GameFlow::chapterToRoom();
    toStandIn(screen_graph::Step::ChapterToRoom);
}
void ScriptSceneTest::ScriptFlow::talkHomeToRoom() {
    if (test_.realRooms) return GameFlow::talkHomeToRoom();
    toStandIn(screen_graph::Step::TalkHomeToRoom);
}
void ScriptSceneTest::ScriptFlow::videoOfferToRoom() {
    if (test_.realRooms) return GameFlow::videoOfferToRoom();
    toStandIn(screen_graph::Step::VideoOfferToRoom);
}
void ScriptSceneTest::ScriptFlow::voiceToRoom() {
    if (test_.realRooms) return GameFlow::voiceToRoom();
    toStandIn(screen_graph::Step::VoiceToRoom);
}

void ScriptSceneTest::ScriptFlow::toStandIn(screen_graph::Step step) {
    ++test_.roomsBuilt;
    engine::Scene* room = engine::Scene::create();
    room->setName("Room");
    const screen_graph::Transition& row = screen_graph::transition(step);
    engine::Scene* faded = engine::TransitionFade::create(row.fadeSeconds, room, engine::Color3B{255, 255, 255});
    if (row.move == screen_graph::Move::Reset) {
        engine::Director::getInstance().resetToScene(faded);
    } else {
        engine::Director::getInstance().replaceScene(faded);
    }
}

engine::Node* ScriptSceneTest::ScriptFlow::storyTutorialOverlay() {
    return test_.tutorialOverlay ? test_.tutorialOverlay() : GameFlow::storyTutorialOverlay();
}
void ScriptSceneTest::ScriptFlow::countAdPacing(std::string_view kind) { test_.pacing.emplace_back(kind); }
bool ScriptSceneTest::ScriptFlow::isVideoReady() { return test_.videoReady; }

void ScriptSceneTest::SetUp() {
    sandbox_.emplace(std::vector<std::string>{content.path(), testing_support::sourcePath("content/res/")},
                     store.path(), kNow);
    analytics = sandbox_->analytics;
    audio = std::make_shared<engine::RecordingAudioEngine>();
    engine::AudioEngine::install(audio);
    DataManagerTesting::resetInstance();
    CustomAudioManagerTesting::resetInstance();
    engine::MessageBox::setPresenter([](const std::string&, const std::string&) {});
    flow_.emplace(*this);
    auto host = std::make_shared<engine::InProcessHostBridge>();
    // The lambda reads hostLanguage through the test at each call, so a case may change the
    // language between two scenes without registering the method again.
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
    // The scenes go first and the pool is drained while the flow, managers, audio and host are
    // still installed, so whatever is destroyed here can still reach them.
    harness.reset();
    engine::AutoreleasePool::getInstance().drain();
    flow_.reset();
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
