/*
 * Stands in front of the installed render backend and passes its calls on, counting the picture
 * saves that are under way. A save is counted in startSavingPng() and counted out by a job posted
 * to the main thread behind the game's own result.
 */
#include "desktop/autoplay/TrackedPngSaves.h"

#include "engine/base/MainThreadQueue.h"

namespace autoplay {

TrackedPngSaves::TrackedPngSaves() : wrapped_(engine::RenderTextureBackend::get()) {
    if (wrapped_) engine::RenderTextureBackend::install(this);
}

TrackedPngSaves::~TrackedPngSaves() {
    // A backend installed after this one is left in place.
    if (wrapped_ && engine::RenderTextureBackend::get() == this) engine::RenderTextureBackend::install(wrapped_);
}

bool TrackedPngSaves::renderNode(engine::Node& root, engine::RgbaImage& target) {
    return wrapped_->renderNode(root, target);
}

bool TrackedPngSaves::startSavingPng(engine::RgbaImage image, std::string fullPath,
                                     std::function<void(bool saved)> finished) {
    ++*inFlight_;
    auto reported = [finished = std::move(finished), inFlight = inFlight_](bool saved) {
        // The game's result is queued for the main thread first; the count drops right after it ran.
        finished(saved);
        engine::MainThreadQueue::getInstance().post([inFlight] { --*inFlight; });
    };
    if (wrapped_->startSavingPng(std::move(image), std::move(fullPath), std::move(reported))) return true;
    // A refused save gets its count back here, since no report is expected for it.
    --*inFlight_;
    return false;
}

} // namespace autoplay
