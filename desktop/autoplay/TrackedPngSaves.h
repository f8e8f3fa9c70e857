#pragma once
// The render-to-texture backend under autoplay: the installed one, with the
// picture saves it starts counted until their results have reached the main
// thread. A share's screenshot is written on a worker thread; the bot holds
// the game still while one is in flight, so the share's answer lands on the
// same frame in every run, whatever the worker's pace. Main thread only
// (the worker's report comes back through the main-thread queue).

#include <memory>

#include "engine/scene/RenderTexture.h"

namespace autoplay {

class TrackedPngSaves : public engine::RenderTextureBackend {
public:
    /// Wraps the backend installed now (none: nothing is tracked) and installs itself.
    TrackedPngSaves();
    /// Puts the wrapped backend back.
    ~TrackedPngSaves() override;
    TrackedPngSaves(const TrackedPngSaves&) = delete;
    TrackedPngSaves& operator=(const TrackedPngSaves&) = delete;

    bool renderNode(engine::Node& root, engine::RgbaImage& target) override;
    bool startSavingPng(engine::RgbaImage image, std::string fullPath,
                        std::function<void(bool saved)> finished) override;

    /// Saves started whose result has not been handed to the game on the main thread yet.
    int getInFlight() const { return *inFlight_; }

private:
    engine::RenderTextureBackend* wrapped_;
    /// Shared with the saves' reports, which may come back after the tracker is gone.
    std::shared_ptr<int> inFlight_ = std::make_shared<int>(0);
};

} // namespace autoplay
