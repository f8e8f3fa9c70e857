/*
 * Turns host calls into one game session: the first surface launches the application, each frame
 * call advances the shared Director once, and touches and the back key go to the engine's
 * dispatchers. Until surfaceCreated has succeeded, launched_ turns frame, input, pause and memory
 * calls into no-ops. The engine services are process-wide singletons, so the destructor detaches
 * what this object installed in them before its own parts are freed.
 */
#include "phone/PhoneGame.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/host/Device.h"
#include "engine/host/HostBridge.h"
#include "engine/platform/audio/SdlMixerAudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/network/HttpClient.h"
#include "engine/render/LetterboxViewport.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneCapture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/KeyCommands.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/ui/FontLibrary.h"
#include "game/flow/GameApplication.h"

namespace phone {

// Members are destroyed in reverse order, so capture goes before the renderer it was built on, and
// the renderer before its device. These three stay null until setUpDisplay.
struct PhoneGame::Runtime {
    GameApplication game;
    std::unique_ptr<engine::RenderDevice> device;
    std::unique_ptr<engine::SceneRenderer> renderer;
    std::unique_ptr<engine::SceneCapture> capture;
};

// application_ takes an address inside *runtime_, so runtime_ must stay declared before it in the
// class.
PhoneGame::PhoneGame(PhoneFolders folders)
    : folders_(std::move(folders)), runtime_(std::make_unique<Runtime>()), application_(&runtime_->game) {}

PhoneGame::~PhoneGame() {
    // The frame timer's callback captures this, so it must be gone before the object is.
    engine::Director::getInstance().getScheduler().unscheduleAllForTarget(this);
    // Replies still awaited are answered (as failures) while the game that asked is whole.
    engine::HttpClient::getInstance().shutdown();
    engine::KeyValueStore::getInstance().close();
    // The installed backend is a raw pointer to runtime_->capture, so it is withdrawn before
    // runtime_.reset() frees that object.
    engine::RenderTextureBackend::install(nullptr);
    engine::Director::getInstance().reset();
    engine::AudioEngine::install(nullptr);
    runtime_.reset();
    engine::FontLibrary::getInstance().shutdown();
    SDL_Quit();
}

void PhoneGame::setUpServices() {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(folders_.resourceRoot);
    files.setWritablePath(folders_.writablePath);
    // English content overrides the shared resources, as the desktop runtime sets them.
    if (engine::Device::isJapanese()) {
        files.setSearchPaths({"res"});
    } else {
        files.setSearchPaths({"res_en", "res"});
    }
}

void PhoneGame::reportFrames() {
    // Registered before the game's own timers, so it runs first in every frame.
    engine::Director::getInstance().getScheduler().schedule(
        [this](float) {
            // stepFrame raises frames_ before the Director runs its timers, so the first frame is
            // reported as 1. The signature (I)V means one int argument and no result.
            engine::HostBridge::callStaticVoid(engine::Device::kHostActivityClass, "onFrame", "(I)V",
                                               {static_cast<int>(frames_)});
        },
        this, 0, "phone-host-frames", false);
}

bool PhoneGame::setUpDisplay() {
    const engine::Size design = engine::Director::getInstance().getDesignResolutionSize();
    runtime_->device =
        engine::RenderDevice::createHeadless(static_cast<int>(design.width), static_cast<int>(design.height));
    // No device means no renderer or capture either; surfaceCreated then reports the launch as
    // failed.
    if (!runtime_->device) return false;
    runtime_->renderer = std::make_unique<engine::SceneRenderer>(*runtime_->device);
    runtime_->capture = std::make_unique<engine::SceneCapture>(*runtime_->renderer);
    engine::RenderTextureBackend::install(runtime_->capture.get());
    return true;
}

bool PhoneGame::surfaceCreated(int width, int height) {
    surfaceResized(width, height);
    // A later surface builds nothing again; the picture is only marked stale so that the next
    // drawFrame paints it.
    if (launched_) {
        runtime_->renderer->invalidate();
        return true;
    }
    setUpServices();
    reportFrames();
    // The player's game plays through SDL2_mixer; a bot's run stays silent, as the desktop's headless runs.
    if (application_ == &runtime_->game) engine::AudioEngine::install(std::make_shared<engine::SdlMixerAudioEngine>());
    // The application launches first, so setUpDisplay reads the design size after it has run. If
    // the launch fails, the display is not attempted; either failure leaves launched_ false.
    if (!application_->applicationDidFinishLaunching() || !setUpDisplay()) {
        engine::logError("phone: the game did not start");
        return false;
    }
    launched_ = true;
    return true;
}

void PhoneGame::surfaceResized(int width, int height) {
    surfaceSize_ = {static_cast<float>(width), static_cast<float>(height)};
}

bool PhoneGame::drawFrame(bool* presented) {
    if (!launched_) return false;
    const bool drawn = stepFrame(true);
    if (presented) *presented = drawn;
    return true;
}

bool PhoneGame::stepFrame(bool draw) {
    if (!launched_) return false;
    engine::Director& director = engine::Director::getInstance();
    ++frames_;
    director.step(static_cast<float>(director.getAnimationInterval()));
    // With draw false the renderer is not called and the result is false, though the game has
    // still advanced one frame.
    return draw && runtime_->renderer->drawFrame(director.getDrawnScene());
}

engine::Vec2 PhoneGame::toDesign(float x, float y) const {
    // Built for each touch from the current surfaceSize_, so a resize takes effect from the next
    // touch on.
    const engine::LetterboxViewport viewport(engine::Director::getInstance().getDesignResolutionSize(), surfaceSize_);
    return viewport.windowToDesign({x, y});
}

void PhoneGame::touchBegan(int id, float x, float y) {
    if (launched_) engine::TouchDispatcher::getInstance().touchBegan(toDesign(x, y), id);
}

void PhoneGame::touchMoved(int id, float x, float y) {
    if (launched_) engine::TouchDispatcher::getInstance().touchMoved(toDesign(x, y), id);
}

void PhoneGame::touchEnded(int id, float x, float y) {
    if (launched_) engine::TouchDispatcher::getInstance().touchEnded(toDesign(x, y), id);
}

void PhoneGame::touchCancelled(int id) {
    if (launched_) engine::TouchDispatcher::getInstance().touchCanceled(id);
}

void PhoneGame::backPressed() {
    if (launched_) engine::EventDispatcher::getInstance().dispatchCustomEvent(engine::key_commands::kBack);
}

void PhoneGame::pause() {
    // An activity is paused once per trip to the background, however the system words it.
    if (!launched_ || paused_) return;
    paused_ = true;
    // Fingers still down are cancelled before the application hears of the background, since their
    // end may not be delivered afterwards.
    engine::TouchDispatcher::getInstance().cancelAllTouches();
    application_->applicationDidEnterBackground();
}

void PhoneGame::resume() {
    // A resume without an earlier pause is dropped, so the application sees the two calls strictly
    // in pairs.
    if (!launched_ || !paused_) return;
    paused_ = false;
    application_->applicationWillEnterForeground();
}

void PhoneGame::lowMemory() {
    if (!launched_) return;
    engine::logInfo("phone: low memory, cached pictures released");
    runtime_->device->getTextureCache().clear();
    runtime_->renderer->invalidate();
}

} // namespace phone
