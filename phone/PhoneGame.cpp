#include "phone/PhoneGame.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/host/HostBridge.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/network/HttpClient.h"
#include "engine/render/ExactFitViewport.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SceneCapture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/KeyCommands.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/ui/FontLibrary.h"
#include "game/app/GameApplication.h"

namespace phone {

struct PhoneGame::Runtime {
    GameApplication game;
    std::unique_ptr<engine::RenderDevice> device;
    std::unique_ptr<engine::SceneRenderer> renderer;
    std::unique_ptr<engine::SceneCapture> capture;
};

PhoneGame::PhoneGame(PhoneFolders folders) : folders_(std::move(folders)), runtime_(std::make_unique<Runtime>()) {}

PhoneGame::~PhoneGame() {
    // Replies still awaited are answered (as failures) while the game that asked is whole.
    engine::HttpClient::getInstance().shutdown();
    engine::KeyValueStore::getInstance().close();
    engine::RenderTextureBackend::install(nullptr);
    engine::Director::getInstance().reset();
    runtime_.reset();
    engine::FontLibrary::getInstance().shutdown();
    SDL_Quit();
}

void PhoneGame::setUpServices() {
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setResourceRoot(folders_.resourceRoot);
    files.setWritablePath(folders_.writablePath);
}

bool PhoneGame::setUpDisplay() {
    const engine::Size design = engine::Director::getInstance().getDesignResolutionSize();
    runtime_->device =
        engine::RenderDevice::createHeadless(static_cast<int>(design.width), static_cast<int>(design.height));
    if (!runtime_->device) return false;
    runtime_->renderer = std::make_unique<engine::SceneRenderer>(*runtime_->device);
    runtime_->capture = std::make_unique<engine::SceneCapture>(*runtime_->renderer);
    engine::RenderTextureBackend::install(runtime_->capture.get());
    return true;
}

bool PhoneGame::surfaceCreated(int width, int height) {
    surfaceResized(width, height);
    if (launched_) {
        runtime_->renderer->invalidate();
        return true;
    }
    setUpServices();
    if (!runtime_->game.applicationDidFinishLaunching() || !setUpDisplay()) {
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
    engine::Director& director = engine::Director::getInstance();
    director.step(static_cast<float>(director.getAnimationInterval()));
    ++frames_;
    const bool drawn = runtime_->renderer->drawFrame(director.getDrawnScene());
    if (presented) *presented = drawn;
    return true;
}

engine::Vec2 PhoneGame::toDesign(float x, float y) const {
    const engine::ExactFitViewport viewport(engine::Director::getInstance().getDesignResolutionSize(), surfaceSize_);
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
    engine::TouchDispatcher::getInstance().cancelAllTouches();
    runtime_->game.applicationDidEnterBackground();
}

void PhoneGame::resume() {
    if (!launched_ || !paused_) return;
    paused_ = false;
    runtime_->game.applicationWillEnterForeground();
}

void PhoneGame::lowMemory() {
    if (!launched_) return;
    engine::logInfo("phone: low memory, cached pictures released");
    runtime_->device->getTextureCache().clear();
    runtime_->renderer->invalidate();
}

} // namespace phone
