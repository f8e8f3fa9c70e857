// One room-like frame at 750 x 1334: a full-screen background, 60 sprites,
// 10 texts and 2 particle systems, drawn headless with the software
// renderer and in a window with the software and the GPU renderer (when a
// display is there). "Frame" draws what changed since the last frame (the
// sparks); "WholeFrame" and fades draw the whole picture every frame. Counters: heap allocations and texture uploads
// per steady frame (both should be 0), heap allocations counted in the C library so that SDL's are seen too,
// and the screens of pixels written per frame (clears included).

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <thread>

#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneCapture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestSupport.h"

namespace {

void writePicture(const std::string& path, int width, int height, engine::Color4B from, engine::Color4B to) {
    engine::Image image(width, height);
    auto* pixels = static_cast<std::uint32_t*>(image.getPixels());
    for (int y = 0; y < height; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(height);
        const auto mix = [t](int a, int b) { return static_cast<std::uint32_t>(a + (b - a) * t); };
        for (int x = 0; x < width; ++x) {
            pixels[y * (image.getPitch() / 4) + x] =
                mix(from.a, to.a) << 24 | mix(from.r, to.r) << 16 | mix(from.g, to.g) << 8 | mix(from.b, to.b);
        }
    }
    image.savePng(path);
}

/// The pictures and the room, built once per process.
class Room {
public:
    Room() {
        writePicture(folder_.path() + "bg.png", 750, 1334, {250, 240, 220, 255}, {200, 180, 160, 255});
        writePicture(folder_.path() + "item.png", 96, 96, {255, 120, 150, 255}, {120, 80, 255, 200});
        folder_.write("spark.json", R"({"texture": "item.png", "maxParticles": 60, "emissionRate": 40, "life": 1.5,
            "speed": 120, "angleVariance": 60, "gravity": [0, -60], "startSize": 24, "endSize": 4})");
        engine::FileUtils::getInstance().setSearchPaths({folder_.path()});

        scene_.reset(engine::Scene::create());
        engine::Sprite* background = engine::Sprite::create("bg.png");
        background->setPosition(375, 667);
        scene_->addChild(background);
        for (int i = 0; i < 60; ++i) {
            engine::Sprite* item = engine::Sprite::create("item.png");
            item->setPosition(static_cast<float>(60 + (i % 10) * 70), static_cast<float>(200 + (i / 10) * 160));
            item->setScale(0.6f + 0.05f * static_cast<float>(i % 5));
            if (i % 6 == 0) item->setRotation(static_cast<float>(i * 7));
            scene_->addChild(item);
        }
        for (int i = 0; i < 10; ++i) {
            engine::Text* text =
                engine::Text::create(i % 2 ? "今日も部屋にいるよ" : "Level 12  Exp 3400", "ChiaroStd-B", 28);
            text->setPosition(375, static_cast<float>(1250 - i * 40));
            if (i < 2) text->enableOutline({0, 0, 0, 255}, 2);
            scene_->addChild(text);
        }
        for (int i = 0; i < 2; ++i) {
            engine::ParticleSystem* particles = engine::ParticleSystem::create("spark.json");
            particles->setPosition(static_cast<float>(200 + i * 350), 300);
            scene_->addChild(particles);
        }
        engine::Director& director = engine::Director::getInstance();
        director.runWithScene(scene_.get());
        for (int frame = 0; frame < 120; ++frame)
            director.step(1.0f / 60);
    }

    engine::Scene* getScene() const { return scene_.get(); }

private:
    testing_support::TemporaryFolder folder_;
    engine::RefPtr<engine::Scene> scene_;
};

std::unique_ptr<Room>& roomInstance() {
    static std::unique_ptr<Room> instance;
    return instance;
}

Room& room() {
    if (!roomInstance()) roomInstance() = std::make_unique<Room>();
    return *roomInstance();
}

enum class Stepping { EveryFrame, Never };
/// What each frame draws: what changed (the sparks), or the whole picture (a fade changes every pixel).
enum class Redraw { Changes, Everything };

/// Frames of `scene` (the room unless given), the Director stepping between them unless told
/// otherwise (then the picture stays the same and frames are not drawn again).
void measureFrames(benchmark::State& state, engine::RenderDevice& device, engine::Node* scene = nullptr,
                   Stepping stepping = Stepping::EveryFrame, Redraw redraw = Redraw::Changes) {
    engine::SceneRenderer renderer(device);
    engine::Director& director = engine::Director::getInstance();
    if (!scene) scene = room().getScene();
    // Warm the caches: the first frame decodes, uploads and rasterises.
    renderer.drawFrame(scene);
    director.step(1.0f / 60);
    renderer.drawFrame(scene);
    const int uploads = device.getTextureCache().getUploadCount() + renderer.getGlyphCache().getRasterisedCount();
    const std::uint64_t pixelsBefore = renderer.getPixelsTouched();
    long allocated = 0;
    for (auto _ : state) {
        if (stepping == Stepping::EveryFrame) {
            state.PauseTiming();
            director.step(1.0f / 60);
            state.ResumeTiming();
        }
        if (redraw == Redraw::Everything) renderer.invalidate();
        const long before = allocation_counter::count();
        renderer.drawFrame(scene);
        // Wait for the renderer to finish, so the time is the frame's and not only its queueing.
        SDL_RenderFlush(device.getRenderer());
        allocated += allocation_counter::count() - before;
    }
    const auto frames = static_cast<double>(state.iterations());
    if (allocation_counter::isCounting()) state.counters["allocs_per_frame"] = static_cast<double>(allocated) / frames;
    state.counters["screens_touched_per_frame"] =
        static_cast<double>(renderer.getPixelsTouched() - pixelsBefore) /
        (static_cast<double>(device.getWidth()) * static_cast<double>(device.getHeight())) / frames;
    state.counters["uploads_total"] =
        device.getTextureCache().getUploadCount() + renderer.getGlyphCache().getRasterisedCount() - uploads;
    state.SetLabel(device.getDriverName());
}

void BM_RoomFrameHeadlessSoftware(benchmark::State& state) {
    auto device = engine::RenderDevice::createHeadless(750, 1334);
    measureFrames(state, *device);
}
BENCHMARK(BM_RoomFrameHeadlessSoftware)->Unit(benchmark::kMillisecond);

void BM_RoomWholeFrameHeadlessSoftware(benchmark::State& state) {
    auto device = engine::RenderDevice::createHeadless(750, 1334);
    measureFrames(state, *device, nullptr, Stepping::EveryFrame, Redraw::Everything);
}
BENCHMARK(BM_RoomWholeFrameHeadlessSoftware)->Unit(benchmark::kMillisecond);

/// The room in the second half of a scene change's fade through white.
engine::RefPtr<engine::TransitionFade> fadeIntoTheRoom() {
    engine::RefPtr<engine::TransitionFade> fade(
        engine::TransitionFade::create(2.0f, room().getScene(), engine::Color3B{255, 255, 255}));
    fade->begin(nullptr, false);
    fade->advance(1.4f);
    return fade;
}

void BM_FadeFrameHeadlessSoftware(benchmark::State& state) {
    auto device = engine::RenderDevice::createHeadless(750, 1334);
    measureFrames(state, *device, fadeIntoTheRoom().get(), Stepping::EveryFrame, Redraw::Everything);
}
BENCHMARK(BM_FadeFrameHeadlessSoftware)->Unit(benchmark::kMillisecond);

/// A frame of the room when nothing moved: recorded, found unchanged, not drawn.
void BM_UnchangedFrameHeadlessSoftware(benchmark::State& state) {
    auto device = engine::RenderDevice::createHeadless(750, 1334);
    measureFrames(state, *device, nullptr, Stepping::Never);
}
BENCHMARK(BM_UnchangedFrameHeadlessSoftware)->Unit(benchmark::kMillisecond);

/// The share screenshot's capture: the room drawn into an image and read back.
void BM_ShareScreenshotCapture(benchmark::State& state) {
    auto device = engine::RenderDevice::createHeadless(750, 1334);
    engine::SceneRenderer renderer(*device);
    engine::SceneCapture capture(renderer);
    engine::RgbaImage image{750, 1334, {}, 0};
    for (auto _ : state) {
        capture.renderNode(*room().getScene(), image);
    }
}
BENCHMARK(BM_ShareScreenshotCapture)->Unit(benchmark::kMillisecond);

/// Saving the captured room as "share.png": `main_thread` times only the call, which is what
/// a frame pays; `until_done` times the call up to its completion on the main thread.
void shareScreenshotSave(benchmark::State& state, bool untilDone) {
    auto device = engine::RenderDevice::createHeadless(750, 1334);
    engine::SceneRenderer renderer(*device);
    engine::SceneCapture capture(renderer);
    engine::RenderTextureBackend::install(&capture);
    testing_support::TemporaryFolder folder;
    engine::FileUtils::getInstance().setWritablePath(folder.path());
    const engine::RefPtr<engine::RenderTexture> texture(engine::RenderTexture::create(750, 1334));
    texture->render(*room().getScene());
    engine::MainThreadQueue& queue = engine::MainThreadQueue::getInstance();
    long failures = 0;
    for (auto _ : state) {
        bool finished = false;
        texture->saveToFile("share.png", [&](const std::string& fullPath) {
            finished = true;
            if (fullPath.empty()) ++failures;
        });
        if (!untilDone) state.PauseTiming();
        while (!finished) {
            if (queue.runPending() == 0) std::this_thread::yield();
        }
        if (!untilDone) state.ResumeTiming();
    }
    engine::RenderTextureBackend::install(nullptr);
    if (failures) state.SkipWithError("a save failed");
}

void BM_ShareScreenshotSaveMainThread(benchmark::State& state) { shareScreenshotSave(state, false); }
BENCHMARK(BM_ShareScreenshotSaveMainThread)->Unit(benchmark::kMillisecond);

void BM_ShareScreenshotSaveUntilDone(benchmark::State& state) { shareScreenshotSave(state, true); }
BENCHMARK(BM_ShareScreenshotSaveUntilDone)->Unit(benchmark::kMillisecond);

void windowFrames(benchmark::State& state, engine::RendererChoice choice, engine::Node* scene = nullptr,
                  Redraw redraw = Redraw::Changes) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 750, 1334, 0);
    auto device = window ? engine::RenderDevice::createForWindow(window, choice, 750, 1334) : nullptr;
    if (!device) {
        state.SkipWithError("no renderer of that kind");
    } else {
        measureFrames(state, *device, scene, Stepping::EveryFrame, redraw);
    }
    device.reset();
    if (window) SDL_DestroyWindow(window);
}

void BM_RoomFrameWindowSoftware(benchmark::State& state) { windowFrames(state, engine::RendererChoice::Software); }
BENCHMARK(BM_RoomFrameWindowSoftware)->Unit(benchmark::kMillisecond);

void BM_RoomWholeFrameWindowSoftware(benchmark::State& state) {
    windowFrames(state, engine::RendererChoice::Software, nullptr, Redraw::Everything);
}
BENCHMARK(BM_RoomWholeFrameWindowSoftware)->Unit(benchmark::kMillisecond);

void BM_FadeFrameWindowSoftware(benchmark::State& state) {
    windowFrames(state, engine::RendererChoice::Software, fadeIntoTheRoom().get(), Redraw::Everything);
}
BENCHMARK(BM_FadeFrameWindowSoftware)->Unit(benchmark::kMillisecond);

void BM_RoomFrameWindowGpu(benchmark::State& state) { windowFrames(state, engine::RendererChoice::Gpu); }
BENCHMARK(BM_RoomFrameWindowGpu)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The room's nodes and fonts go before SDL does.
    engine::Director::getInstance().reset();
    roomInstance().reset();
    engine::FontLibrary::getInstance().shutdown();
    SDL_Quit();
    return 0;
}
