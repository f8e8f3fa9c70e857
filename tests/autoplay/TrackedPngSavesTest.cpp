// The bot's count of picture saves in flight: it rises when a save starts and
// falls only once the game's result has run on the main thread, and the
// backend that was installed comes back when the tracker goes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/autoplay/TrackedPngSaves.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneCapture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/RenderTexture.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(TrackedPngSavesTest, CountsASaveUntilItsResultRanOnTheMainThreadAndPutsTheBackendBack) {
    testing_support::TemporaryFolder folder;
    engine::FileUtils::getInstance().setWritablePath(folder.path());
    auto device = engine::RenderDevice::createHeadless(64, 64);
    engine::SceneRenderer renderer(*device);
    engine::SceneCapture capture(renderer);
    engine::RenderTextureBackend::install(&capture);
    {
        autoplay::TrackedPngSaves tracked;
        EXPECT_EQ(engine::RenderTextureBackend::get(), &tracked);
        const engine::RefPtr<engine::RenderTexture> picture(engine::RenderTexture::create(64, 64));
        std::vector<std::string> results;
        const auto answer = [&results](const std::string& path) { results.push_back(path); };
        ASSERT_TRUE(picture->saveToFile("first.png", answer));
        ASSERT_TRUE(picture->saveToFile("second.png", answer));
        EXPECT_EQ(tracked.getInFlight(), 2);
        capture.waitForSaves();
        // Written, but the game has not had the results yet.
        EXPECT_EQ(tracked.getInFlight(), 2);
        EXPECT_TRUE(results.empty());
        engine::MainThreadQueue::getInstance().runPending();
        EXPECT_EQ(results.size(), 2u);
        EXPECT_EQ(tracked.getInFlight(), 0);
        EXPECT_TRUE(std::filesystem::exists(folder.path() + "second.png"));
    }
    // The picture was handed out autoreleased, as a frame would release it.
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(engine::RenderTextureBackend::get(), &capture);
    engine::RenderTextureBackend::install(nullptr);
}

TEST(TrackedPngSavesTest, WithNoBackendInstalledItStaysOut) {
    engine::RenderTextureBackend::install(nullptr);
    autoplay::TrackedPngSaves tracked;
    EXPECT_EQ(engine::RenderTextureBackend::get(), nullptr);
    EXPECT_EQ(tracked.getInFlight(), 0);
}

} // namespace
