/*
 * Builds timed waits and node taps on the two frame steps a derived class supplies. stepSeconds()
 * and stepUntil() count frames through step(), while waitOnWorkers() measures real time and uses
 * stepFrameWithoutClock().
 */
#include "desktop/SteppedPlay.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/scene/Node.h"
#include "engine/scene/TouchDispatcher.h"

namespace desktop {

void SteppedPlay::stepSeconds(double seconds) { step(static_cast<int>(std::lround(seconds * kFramesPerSecond))); }

bool SteppedPlay::stepUntil(const std::function<bool()>& done, double seconds) {
    // Rounded to whole frames: 0.5 seconds gives 30.
    const long frames = std::lround(seconds * kFramesPerSecond);
    for (long frame = 0; frame < frames; ++frame) {
        if (done()) return true;
        step(1);
    }
    // Catches a condition met by the last frame, and still tests once when the wait rounds to no
    // frames.
    return done();
}

bool SteppedPlay::waitOnWorkers(const std::function<bool()>& done, double wallSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        stepFrameWithoutClock();
        // Results arrive from other threads; racing through frames would only burn the core they need.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void SteppedPlay::tapAt(engine::Vec2 point) { engine::TouchDispatcher::getInstance().tap(point); }

bool SteppedPlay::tap(const engine::Node* node) {
    if (!node) return false;
    const engine::Size size = node->getContentSize();
    // Set only around the call, so an overriding tapAt() can name the node and a later bare tap
    // reports none.
    tapTarget_ = node;
    tapAt(node->convertToWorldSpace(engine::Vec2{size.width / 2, size.height / 2}));
    tapTarget_ = nullptr;
    return true;
}

} // namespace desktop
