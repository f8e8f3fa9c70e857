#include "desktop/DesktopLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/CaptureWithoutHostViews.h"
#include "desktop/DataFolderLock.h"
#include "desktop/DesktopWindow.h"
#include "desktop/host/DesktopHost.h"
#include "desktop/host/FilledText.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/host/Device.h"
#include "engine/host/HostBridge.h"
#include "engine/platform/audio/SdlMixerAudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/network/HttpClient.h"
#include "engine/render/MessageBox.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneCapture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/FontLibrary.h"
#include "game/app/LanguageManager.h"
#include "game/app/ServerConfig.h"

namespace desktop {
namespace {

/// The folder that holds "res" and "res_en": the build's content folder unless the environment names another.
std::string contentDirectory() {
    const char* fromEnvironment = std::getenv("POMELINE_CONTENT_DIR");
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
    return POMELINE_CONTENT_DIR;
}

/// Events after which the window must be shown again even when the picture is unchanged.
bool losesWindowContents(const SDL_Event& event) {
    // Some GPU drivers lose the contents of target textures (the canvas) on a reset.
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) return true;
    if (event.type != SDL_WINDOWEVENT) return false;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
        return true;
    default:
        return false;
    }
}

} // namespace

struct DesktopLoop::Runtime {
    /// Released last, after the store has been closed.
    std::unique_ptr<DataFolderLock> dataFolderLock;
    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<engine::RenderDevice> device;
    std::unique_ptr<engine::SceneRenderer> renderer;
    std::unique_ptr<engine::SceneCapture> capture;
    std::unique_ptr<CaptureWithoutHostViews> gameCapture;
    std::shared_ptr<engine::InProcessHostBridge> hostBridge;
};

DesktopLoop::DesktopLoop(DesktopOptions options)
    : options_(std::move(options)), runtime_(std::make_unique<Runtime>()) {}

DesktopLoop::~DesktopLoop() {
    // Replies still awaited are answered (as failures) while the game that asked is whole.
    engine::HttpClient::getInstance().shutdown();
    // Held store writes get their last try while paths and log still exist.
    engine::KeyValueStore::getInstance().close();
    engine::RenderTextureBackend::install(nullptr);
    // The host's classes (ads keep nodes and timers) go while the Director they use still exists.
    engine::HostBridge::install(nullptr);
    engine::Director::getInstance().reset();
    engine::AudioEngine::install(nullptr);
    runtime_.reset();
    engine::FontLibrary::getInstance().shutdown();
    SDL_Quit();
}

void DesktopLoop::setUpServices() {
    engine::Clock::setOffset(options_.clockOffset);
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(contentDirectory());
    files.setWritablePath(options_.dataDirectory);
    desktop::DesktopHostOptions host;
    host.language = options_.language;
    host.shareAnswer = parseShareAnswer(options_.shareAnswer);
    // The bot is a scripted player: it waits for overlays to close themselves, as headless runs do.
    host.interactive = !options_.headless && !options_.frames && options_.autoplayPolicy.empty();
    host.picturesDirectory = options_.picturesDirectory;
    if (!options_.adFill.empty()) host.ads.fill = *DesktopAdFill::parse(options_.adFill);
    if (host.interactive) host.ads.videoAnswer = VideoAnswer::Player;
    if (options_.videoAnswer == "closed") host.ads.videoAnswer = VideoAnswer::Closed;
    runtime_->hostBridge = installDesktopHost(host);
    // English content overrides the shared resources; the application may set its own paths at launch.
    if (engine::Device::isJapanese()) {
        files.setSearchPaths({"res"});
    } else {
        files.setSearchPaths({"res_en", "res"});
    }
    if (!options_.serverUrl.empty()) ServerConfig::setServerUrl(options_.serverUrl);
    // Headless runs make no sound; a window plays through SDL2_mixer (the dummy driver when there is no device).
    if (!options_.headless) engine::AudioEngine::install(std::make_shared<engine::SdlMixerAudioEngine>());
}

const DesktopWindow* DesktopLoop::getWindow() const { return runtime_->window.get(); }

bool DesktopLoop::setUpDisplay(const engine::SurfaceAttributes& surface) {
    const engine::Size design = engine::Director::getInstance().getDesignResolutionSize();
    if (options_.headless) {
        runtime_->device =
            engine::RenderDevice::createHeadless(static_cast<int>(design.width), static_cast<int>(design.height));
    } else {
        runtime_->window = DesktopWindow::open(options_.windowTitle, design, surface);
        if (!runtime_->window) return false;
        runtime_->device = runtime_->window->createRenderDevice(options_.renderer);
    }
    if (!runtime_->device) return false;
    engine::logInfo("render: " + runtime_->device->getDriverName() + " renderer");
    runtime_->renderer = std::make_unique<engine::SceneRenderer>(*runtime_->device);
    runtime_->capture = std::make_unique<engine::SceneCapture>(*runtime_->renderer);
    runtime_->gameCapture = std::make_unique<CaptureWithoutHostViews>(*runtime_->capture);
    engine::RenderTextureBackend::install(runtime_->gameCapture.get());
    return true;
}

bool DesktopLoop::holdDataFolder() {
    std::string problem;
    switch (DataFolderLock::take(options_.dataDirectory, runtime_->dataFolderLock, problem)) {
    case DataFolderLock::Outcome::Taken:
        engine::logInfo("desktop: the data folder " + options_.dataDirectory + " is held by this copy");
        return true;
    case DataFolderLock::Outcome::Unavailable:
        engine::logWarning("desktop: the data folder is not guarded against a second copy (" + problem + ")");
        return true;
    case DataFolderLock::Outcome::HeldByAnotherCopy:
        break;
    }
    engine::logError("desktop: " + problem + "; this copy quits");
    engine::MessageBox::show(
        filledText(LanguageManager::getString("content_data_folder_held"), {{"##FOLDER##", options_.dataDirectory}}),
        LanguageManager::getString("title_data_folder_held"));
    return false;
}

bool DesktopLoop::launch(engine::ApplicationDelegate& application) {
    setUpServices();
    // Before the application touches the store: a second copy must not write a single key.
    if (options_.runGame && !holdDataFolder()) return false;
    // The surface is asked for before anything else; the window is made after the launch,
    // at the design size the application has just set.
    const engine::SurfaceAttributes surface = application.getSurfaceAttributes();
    if (!application.applicationDidFinishLaunching()) {
        engine::logError("desktop: the application did not start");
        return false;
    }
    // After the launch, which installs the game's own dialogs.
    if (options_.nativeDialogs) engine::MessageBox::setBackend(&engine::MessageBox::showNativeDialog);
    return setUpDisplay(surface);
}

int DesktopLoop::run(engine::ApplicationDelegate& application) {
    if (!launch(application)) return 1;
    runFrames(application);
    return saveScreenshot() ? 0 : 1;
}

int DesktopLoop::drive(engine::ApplicationDelegate& application, const std::function<int()>& driver) {
    if (!launch(application)) return 1;
    const int result = driver();
    engine::logInfo("desktop: " + std::to_string(frames_) + " frames run, " + std::to_string(presentedFrames_) +
                    " drawn");
    application.applicationDidEnterBackground();
    if (!options_.screenshotPath.empty()) stepFrame(true);
    return saveScreenshot() ? result : 1;
}

void DesktopLoop::stepFrame(bool draw) {
    engine::Director& director = engine::Director::getInstance();
    if (DesktopWindow* window = runtime_->window.get()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (losesWindowContents(event)) runtime_->renderer->invalidate();
            window->handleEvent(event);
        }
    }
    director.step(static_cast<float>(director.getAnimationInterval()));
    ++frames_;
    if (draw && runtime_->renderer->drawFrame(director.getDrawnScene())) ++presentedFrames_;
}

bool DesktopLoop::pressReturn() {
    const DesktopWindow* window = runtime_->window.get();
    if (!window) return false;
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.key.type = type;
        event.key.timestamp = SDL_GetTicks();
        event.key.windowID = SDL_GetWindowID(window->getSdlWindow());
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_SCANCODE_RETURN;
        event.key.keysym.sym = SDLK_RETURN;
        if (SDL_PushEvent(&event) < 0) {
            engine::logWarning(std::string("desktop: a key press could not be queued: ") + SDL_GetError());
            return false;
        }
    }
    return true;
}

void DesktopLoop::logWindowCost(std::uint64_t drawTicks) const {
    // Where a window's time goes: the drawing and showing of its frames, of it the showing, and the
    // pixels shown (the changed areas), each per frame drawn.
    if (presentedFrames_ == 0) return;
    const engine::RenderDevice& device = *runtime_->device;
    const double frames = static_cast<double>(presentedFrames_);
    const double drawMs = 1000.0 * static_cast<double>(drawTicks) / static_cast<double>(SDL_GetPerformanceFrequency());
    const double screen = static_cast<double>(device.getWidth()) * static_cast<double>(device.getHeight());
    char line[200];
    std::snprintf(line, sizeof line,
                  "desktop: per frame drawn %.3f ms drawing and showing it, %.3f ms of it showing %.2f screens of "
                  "pixels",
                  drawMs / frames, 1000.0 * device.getPresentSeconds() / frames,
                  static_cast<double>(device.getPixelsPresented()) / screen / frames);
    engine::logInfo(line);
}

void DesktopLoop::runFrames(engine::ApplicationDelegate& application) {
    engine::Director& director = engine::Director::getInstance();
    DesktopWindow* window = runtime_->window.get();
    const std::optional<int> limit = options_.getFrameLimit();
    // A run of a set number of frames is scripted (screenshots, checks): it never pauses, so
    // another window taking the focus cannot change or stall its result.
    const bool scripted = limit.has_value();
    const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
    Uint64 nextFrame = SDL_GetPerformanceCounter();
    Uint64 drawTicks = 0;
    while (!limit || frames_ < *limit) {
        if (window) {
            const LoopEvent event = handleWindowEvents(application, scripted);
            if (event == LoopEvent::Close) break;
            if (event == LoopEvent::Resumed) nextFrame = SDL_GetPerformanceCounter();
            if (!scripted && window->isInBackground()) {
                SDL_WaitEventTimeout(nullptr, 100);
                continue;
            }
            // Events (the mouse moving) wake the wait early; frames still come only on time.
            const Uint64 now = SDL_GetPerformanceCounter();
            if (now < nextFrame) {
                const auto waitMilliseconds = static_cast<int>((nextFrame - now) * 1000 / ticksPerSecond);
                SDL_WaitEventTimeout(nullptr, std::max(waitMilliseconds, 1));
                if (SDL_GetPerformanceCounter() < nextFrame) continue;
            }
        }
        const double interval = director.getAnimationInterval();
        director.step(static_cast<float>(interval));
        const Uint64 drawStart = SDL_GetPerformanceCounter();
        if (runtime_->renderer->drawFrame(director.getDrawnScene())) ++presentedFrames_;
        drawTicks += SDL_GetPerformanceCounter() - drawStart;
        ++frames_;
        if (!window) continue;
        window->syncTextInput();
        nextFrame += static_cast<Uint64>(interval * static_cast<double>(ticksPerSecond));
        // Too slow for the frame rate: carry on from now instead of racing to catch up.
        nextFrame = std::max(nextFrame, SDL_GetPerformanceCounter());
    }
    engine::logInfo("desktop: " + std::to_string(frames_) + " frames run, " + std::to_string(presentedFrames_) +
                    " drawn (the others showed an unchanged picture)");
    if (window) logWindowCost(drawTicks);
    // Closing the window (or the end of a limited run) is the last chance to save.
    if (!window || scripted || !window->isInBackground()) application.applicationDidEnterBackground();
}

DesktopLoop::LoopEvent DesktopLoop::handleWindowEvents(engine::ApplicationDelegate& application, bool scripted) {
    LoopEvent result = LoopEvent::None;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (losesWindowContents(event)) runtime_->renderer->invalidate();
        switch (runtime_->window->handleEvent(event)) {
        case WindowEvent::CloseRequested:
            return LoopEvent::Close;
        case WindowEvent::EnteredBackground:
            if (!scripted) application.applicationDidEnterBackground();
            break;
        case WindowEvent::EnteredForeground:
            if (!scripted) application.applicationWillEnterForeground();
            result = LoopEvent::Resumed;
            break;
        case WindowEvent::None:
            break;
        }
    }
    return result;
}

bool DesktopLoop::saveScreenshot() const {
    if (options_.screenshotPath.empty()) return true;
    const engine::Image image = runtime_->device->readCanvas();
    if (!image.savePng(options_.screenshotPath)) return false;
    engine::logInfo("desktop: screenshot saved to " + options_.screenshotPath);
    return true;
}

} // namespace desktop
