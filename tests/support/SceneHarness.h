#pragma once
// Runs scenes headless for tests: a fixed frame step, no window.
//
//     testing_support::SceneHarness harness;      // resets the Director
//     harness.runScene(MyScene::createScene());  // shown after one frame
//     harness.stepSeconds(2.0f);                  // 120 frames of 1/60 s
//     harness.tap("MainScene/Footer/TalkBtn");    // began + ended at its centre
//     EXPECT_TRUE(harness.wasPosted("ExpNotification"));
//
// Paths start at the running scene's children ('/'-separated names).
// Destruction resets the Director again and drains the autorelease pool, so
// one test's scenes never leak into the next.

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace testing_support {

class SceneHarness {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    SceneHarness();
    ~SceneHarness();
    SceneHarness(const SceneHarness&) = delete;
    SceneHarness& operator=(const SceneHarness&) = delete;

    /// Runs (or replaces with) `scene` and steps one frame so it is entered.
    void runScene(engine::Scene* scene);
    void stepFrames(int frames);
    /// Whole frames of 1/60 s covering `seconds` (rounded to the nearest frame).
    void stepSeconds(float seconds);

    engine::Scene* getRunningScene() const;
    /// The node at `path` under the running scene, or null.
    engine::Node* find(std::string_view path) const;
    /// Centre of the node's content rectangle in world points.
    static engine::Vec2 centreOf(const engine::Node& node);
    /// Touch began + ended at the centre of the node at `path`; false when the node is missing.
    bool tap(std::string_view path);
    /// Touch began + ended at a world point.
    void tapAt(engine::Vec2 location);

    /// Names of every custom event dispatched since the harness was made (or clearPosted()).
    const std::vector<std::string>& getPosted() const { return posted_; }
    bool wasPosted(std::string_view name) const;
    std::size_t countPosted(std::string_view name) const;
    void clearPosted() { posted_.clear(); }
    /// Steps frames until every HTTP request sent has had its reply handled.
    void answerRequestsInFlight();

private:

    std::vector<std::string> posted_;
};

} // namespace testing_support
