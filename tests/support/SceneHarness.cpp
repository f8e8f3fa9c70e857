#include "tests/support/SceneHarness.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/TouchDispatcher.h"

namespace testing_support {

SceneHarness::SceneHarness() {
    engine::Director::getInstance().reset();
    engine::EventDispatcher::getInstance().setDispatchObserver(
        [this](std::string_view name) { posted_.emplace_back(name); });
}

SceneHarness::~SceneHarness() {
    engine::EventDispatcher::getInstance().setDispatchObserver(nullptr);
    // Leaving the scenes can still send a request (a transition finished by the reset enters
    // its scene), so the replies are awaited after it, with no scene running.
    engine::Director::getInstance().reset();
    answerRequestsInFlight();
    engine::Director::getInstance().reset();
    engine::AutoreleasePool::getInstance().drain();
}

void SceneHarness::answerRequestsInFlight() {
    // A screen's request holds the screen until its reply is handled, so a test that ends
    // with one in flight would leave both behind. Every request ends, answered or timed out.
    engine::HttpClient& client = engine::HttpClient::getInstance();
    while (client.getPendingCount() > 0) {
        stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SceneHarness::runScene(engine::Scene* scene) {
    engine::Director& director = engine::Director::getInstance();
    if (director.getSceneCount() == 0 && !director.hasPendingSceneChange()) {
        director.runWithScene(scene);
    } else {
        director.replaceScene(scene);
    }
    stepFrames(1);
}

void SceneHarness::stepFrames(int frames) {
    for (int frame = 0; frame < frames; ++frame)
        engine::Director::getInstance().step(kFrameSeconds);
}

void SceneHarness::stepSeconds(float seconds) { stepFrames(static_cast<int>(std::lround(seconds / kFrameSeconds))); }

engine::Scene* SceneHarness::getRunningScene() const { return engine::Director::getInstance().getRunningScene(); }

engine::Node* SceneHarness::find(std::string_view path) const {
    engine::Scene* scene = getRunningScene();
    return scene ? scene->findNode(path) : nullptr;
}

engine::Vec2 SceneHarness::centreOf(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    return node.convertToWorldSpace(engine::Vec2{size.width / 2, size.height / 2});
}

bool SceneHarness::tap(std::string_view path) {
    engine::Node* node = find(path);
    if (!node) return false;
    tapAt(centreOf(*node));
    return true;
}

void SceneHarness::tapAt(engine::Vec2 location) { engine::TouchDispatcher::getInstance().tap(location); }

bool SceneHarness::wasPosted(std::string_view name) const { return countPosted(name) > 0; }

std::size_t SceneHarness::countPosted(std::string_view name) const {
    return static_cast<std::size_t>(std::count(posted_.begin(), posted_.end(), name));
}

} // namespace testing_support
