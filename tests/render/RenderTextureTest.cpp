// Render-to-texture: the running scene captured, shown as a sprite, saved
// as a PNG with alpha in the background and read back.

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/RenderTexture.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TestSupport.h"

namespace {

using render_testing::RenderFixture;

/// The capture's RGBA bytes as an image, for comparing with canvases and files.
engine::Image toImage(const engine::RgbaImage& rgba) {
    // Wraps the capture's bytes without copying them; the const_cast is there only because SDL
    // takes a non-const pointer. The conversion below allocates a second surface with its own
    // pixels, so the wrapper can be freed at once, and freeing it leaves the caller's bytes alone.
    SDL_Surface* borrowed =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.pixels.data()), rgba.width, rgba.height, 32,
                                           rgba.width * 4, SDL_PIXELFORMAT_RGBA32);
    engine::Image image(SDL_ConvertSurfaceFormat(borrowed, SDL_PIXELFORMAT_ARGB8888, 0));
    SDL_FreeSurface(borrowed);
    return image;
}

/// Names left in `folder` other than `expected`: temporaries of an atomic write must not stay.
std::vector<std::string> strayFiles(const std::string& folder, const std::string& expected) {
    std::vector<std::string> stray;
    // Looks at the top level only and counts folders as well as files.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != expected) stray.push_back(name);
    }
    return stray;
}

/// Records on which threads its copies end, to prove a callback's captures are released on the main thread.
class ThreadWitness {
public:
    // Shared by all copies of a witness and guarded by a mutex, because a copy could end on a
    // saving thread while another thread uses the list.
    struct Record {
        std::mutex mutex;
        std::vector<std::thread::id> threads;
    };
    explicit ThreadWitness(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    ThreadWitness(const ThreadWitness&) = default;
    // Spelled out because the destructor below would otherwise suppress the implicit move, and
    // moves would become copies. A moved-from witness has an empty record_, so its end is not
    // recorded; only objects still holding the record count.
    ThreadWitness(ThreadWitness&&) noexcept = default;
    ~ThreadWitness() {
        if (!record_) return;
        std::lock_guard<std::mutex> lock(record_->mutex);
        record_->threads.push_back(std::this_thread::get_id());
    }

private:
    std::shared_ptr<Record> record_;
};

// Member order matters: members are destroyed in reverse, so the harness goes first, then the
// fixture with its capture, and the folder the saves write into goes last.
class RenderTextureTest : public testing::Test {
protected:
    void SetUp() override { engine::FileUtils::getInstance().setWritablePath(folder_.path()); }

    /// A capture of the layout `name` running now.
    engine::RefPtr<engine::RenderTexture> captureLayout(const std::string& name) {
        harness_.runScene(RenderFixture::createLayoutScene(name));
        engine::RefPtr<engine::RenderTexture> capture(engine::RenderTexture::create(750, 1334));
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(capture->render(*harness_.getRunningScene()));
        return capture;
    }

    /// Lets the background saves end, then steps the frame that delivers their answers.
    void finishSaves() {
        // Waiting comes first: a frame stepped earlier could find the save unfinished and deliver
        // no answer.
        fixture_.getCapture().waitForSaves();
        harness_.stepFrames(1);
    }

    testing_support::TemporaryFolder folder_;
    RenderFixture fixture_;
    testing_support::SceneHarness harness_;
};

TEST_F(RenderTextureTest, CapturesWhatTheScreenShowsAndSavesItAsPng) {
    harness_.runScene(RenderFixture::createLayoutScene("layout/Shapes.json"));
    const engine::Image screen = fixture_.drawFrame();
    const engine::RefPtr<engine::RenderTexture> capture(engine::RenderTexture::create(750, 1334));
    ASSERT_TRUE(capture->render(*harness_.getRunningScene()));
    const engine::Image captured = toImage(capture->getImage());
    EXPECT_EQ(captured.countPixelsBeyond(screen, 0), 0);

    const std::thread::id mainThread = std::this_thread::get_id();
    const auto witnessed = std::make_shared<ThreadWitness::Record>();
    std::vector<std::string> savedPaths;
    // No pixel count can be -1, so the check for 0 further down fails if the callback never runs.
    long differingWhenDone = -1;
    // The witness is stored inside the callback, so its record shows on which thread the
    // callback's captures are destroyed.
    ASSERT_TRUE(capture->saveToFile("share.png", [&, witness = ThreadWitness(witnessed)](const std::string& fullPath) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        savedPaths.push_back(fullPath);
        // The answer comes only once the whole file can be read.
        differingWhenDone = engine::Image::load(fullPath).countPixelsBeyond(captured, 0);
    }));
    EXPECT_TRUE(savedPaths.empty()) << "the answer never comes inside the call";
    fixture_.getCapture().waitForSaves();
    EXPECT_TRUE(savedPaths.empty()) << "the answer waits for a frame on the main thread";
    harness_.stepFrames(1);
    EXPECT_EQ(savedPaths, std::vector<std::string>{folder_.path() + "share.png"});
    EXPECT_EQ(differingWhenDone, 0);
    // A second frame must not deliver the same answer again.
    harness_.stepFrames(1);
    EXPECT_EQ(savedPaths.size(), 1u);
    EXPECT_EQ(strayFiles(folder_.path(), "share.png"), std::vector<std::string>{});
    std::lock_guard<std::mutex> lock(witnessed->mutex);
    // Without this check an empty list would let the loop below pass without testing anything.
    EXPECT_FALSE(witnessed->threads.empty());
    for (const std::thread::id thread : witnessed->threads) {
        EXPECT_EQ(thread, mainThread) << "what the callback holds is released on the main thread only";
    }
}

TEST_F(RenderTextureTest, KeepsTransparencyWhereNothingWasDrawn) {
    engine::Scene* scene = engine::Scene::create();
    engine::Node* half = engine::Node::create();
    half->setContentSize({100, 100});
    // The node covers x and y from 10 to 110 with y up, which is rows 90 to 190 from the top of
    // the 200-pixel capture. So (50, 150) lies inside it and (150, 50) outside.
    half->setPosition(10, 10);
    half->setFillColor({255, 255, 255, 128});
    scene->addChild(half);
    harness_.runScene(scene);
    const engine::RefPtr<engine::RenderTexture> capture(engine::RenderTexture::create(200, 200));
    ASSERT_TRUE(capture->render(*scene));
    // A null callback is allowed: the file is still written and nobody is told.
    ASSERT_TRUE(capture->saveToFile("alpha.png", nullptr));
    finishSaves();
    const engine::Image readBack = engine::Image::load(folder_.path() + "alpha.png");
    ASSERT_EQ(readBack.getWidth(), 200);
    EXPECT_EQ(readBack.getPixel(150, 50).a, 0);                 // nothing drawn there
    const engine::Color4B covered = readBack.getPixel(50, 150); // rows from the top
    EXPECT_NEAR(covered.a, 128, 2);
    // With colour premultiplied by alpha, red would read about 128 here instead of 255.
    EXPECT_NEAR(covered.r, 255, 2) << "straight alpha: the fill stays white, not grey";
}

TEST_F(RenderTextureTest, SavesThePixelsOfTheCallWhateverHappensToTheTextureAfterwards) {
    engine::RefPtr<engine::RenderTexture> capture = captureLayout("layout/Shapes.json");
    const engine::Image shapes = toImage(capture->getImage());
    std::vector<std::string> answers;
    const auto answer = [&](const std::string& fullPath) { answers.push_back(fullPath); };

    // Captured again while the first save runs, then saved again under the same name and released:
    // the first file keeps the first picture and the later save of the name wins.
    ASSERT_TRUE(capture->saveToFile("first.png", answer));
    // This name is saved twice, now with the shapes and below with the widgets, so the order of
    // the two writes decides what the file holds.
    ASSERT_TRUE(capture->saveToFile("share.png", answer));
    harness_.runScene(RenderFixture::createLayoutScene("layout/Widgets.json"));
    ASSERT_TRUE(capture->render(*harness_.getRunningScene()));
    const engine::Image widgets = toImage(capture->getImage());
    // The two pictures must differ, or the file comparisons at the end could not tell which one
    // was saved.
    ASSERT_GT(widgets.countPixelsBeyond(shapes, 2), 0);
    ASSERT_TRUE(capture->saveToFile("share.png", answer));
    // Drops the test's own reference while saves may still be running; they must work from the
    // pixels taken at the call, not from the texture.
    capture = nullptr;
    harness_.stepFrames(1); // the texture is gone

    finishSaves();
    const std::string share = folder_.path() + "share.png";
    // Every call gets its own answer, in the order of the calls, even when two of them share a
    // path.
    EXPECT_EQ(answers, (std::vector<std::string>{folder_.path() + "first.png", share, share}));
    EXPECT_EQ(engine::Image::load(folder_.path() + "first.png").countPixelsBeyond(shapes, 0), 0);
    EXPECT_EQ(engine::Image::load(share).countPixelsBeyond(widgets, 0), 0);
}

TEST_F(RenderTextureTest, AFailedWriteIsReportedAsAFailureAndLeavesNoTemporary) {
    struct Case {
        const char* name;
        /// Makes "<folder>blocked" so that saving "<folder><writable>share.png" cannot succeed.
        bool blockedIsAFolder;
        const char* writable;
    };
    // In the first case the path becomes "blocked/share.png" with "blocked" a plain file, so the
    // parent is no folder. In the second, "share.png" is itself a folder, so no file can take its
    // name.
    const Case cases[] = {
        {"the writable folder is a file", false, "blocked/"},
        {"a folder stands where the picture goes", true, ""},
    };
    const engine::RefPtr<engine::RenderTexture> capture = captureLayout("layout/Shapes.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TemporaryFolder target;
        if (c.blockedIsAFolder) {
            std::filesystem::create_directories(target.path() + "share.png");
        } else {
            target.write("blocked", "in the way");
        }
        engine::FileUtils::getInstance().setWritablePath(target.path() + c.writable);
        testing_support::LogCapture log;
        // Starts as something other than an empty string, so that a callback that never ran is not
        // mistaken for a reported failure.
        std::string reported = "unset";
        // The call returns true even here: the write fails later, in the background, and only the
        // callback's empty path tells of it.
        EXPECT_TRUE(capture->saveToFile("share.png", [&](const std::string& fullPath) { reported = fullPath; }));
        finishSaves();
        EXPECT_EQ(reported, "") << "a failed write is never reported as saved";
        EXPECT_TRUE(log.contains(target.path() + c.writable + "share.png"));
        // The obstacle the test put there itself is expected; anything else left in the folder is
        // a temporary.
        const std::string kept = c.blockedIsAFolder ? "share.png" : "blocked";
        EXPECT_EQ(strayFiles(target.path(), kept), std::vector<std::string>{});
    }
}

TEST_F(RenderTextureTest, ASaveStillRunningWhenTheRendererGoesAwayIsFinished) {
    const engine::RefPtr<engine::RenderTexture> capture = captureLayout("layout/Shapes.json");
    const engine::Image shapes = toImage(capture->getImage());
    // Declared outside the block because the callback writes to it during the frame stepped after
    // the block has ended.
    std::string reported;
    {
        engine::SceneCapture leaving(fixture_.getRenderer());
        engine::RenderTextureBackend::install(&leaving);
        ASSERT_TRUE(capture->saveToFile("share.png", [&](const std::string& fullPath) { reported = fullPath; }));
        // The fixture's capture is put back while `leaving` is still alive, so the global backend
        // never points at a destroyed object. The save already belongs to `leaving`, whose
        // destruction must finish it; the answer still arrives with the next frame.
        engine::RenderTextureBackend::install(&fixture_.getCapture());
    } // as at exit: the capture is destroyed while its save may still run
    harness_.stepFrames(1);
    EXPECT_EQ(reported, folder_.path() + "share.png");
    EXPECT_EQ(engine::Image::load(reported).countPixelsBeyond(shapes, 0), 0);
}

TEST_F(RenderTextureTest, ShownAsASpriteItDrawsTheCapture) {
    harness_.runScene(RenderFixture::createLayoutScene("layout/Shapes.json"));
    const engine::RefPtr<engine::RenderTexture> capture(engine::RenderTexture::create(750, 1334));
    // Rendered while the layout scene is still the running one; the share scene replaces it below.
    ASSERT_TRUE(capture->render(*harness_.getRunningScene()));

    engine::Scene* share = engine::Scene::create();
    // At 0.4 the capture is 300 x 533.6 points. Centred on (375, 667), its left edge is at 375 -
    // 150 = 225 and its bottom at about 667 - 267 = 400, the offsets used for the pixel below.
    capture->setScale(0.4f);
    capture->setAnchorPoint({0.5f, 0.5f});
    capture->setPosition(375, 667);
    share->addChild(capture.get());
    harness_.runScene(share);
    const engine::Image frame = fixture_.drawFrame();
    // The plain panel at (190, 1190) of the capture lands at 225 + 0.4 x, 400 + 0.4 y.
    const engine::Color4B panel = frame.getPixel(225 + 76, 1334 - (400 + 476));
    EXPECT_NEAR(panel.r, 240, 2);
    EXPECT_NEAR(panel.g, 240, 2);
    // Outside the shrunken capture the share scene is empty (black).
    EXPECT_EQ(frame.getPixel(100, 100).r, 0);
}

} // namespace
