#pragma once
// The desktop's render-to-texture: the engine's capture, but without the
// desktop host's ad placeholders, since a phone's ad views lie over the
// game's view and never show in a picture the game takes of itself (the
// share screenshot).

#include "engine/render/SceneCapture.h"

namespace desktop {

class CaptureWithoutHostViews : public engine::RenderTextureBackend {
public:
    /// `capture` must outlive this backend.
    explicit CaptureWithoutHostViews(engine::SceneCapture& capture) : capture_(capture) {}
    bool renderNode(engine::Node& root, engine::RgbaImage& target) override;
    bool startSavingPng(engine::RgbaImage image, std::string fullPath,
                        std::function<void(bool saved)> finished) override {
        return capture_.startSavingPng(std::move(image), std::move(fullPath), std::move(finished));
    }

private:
    engine::SceneCapture& capture_;
};

} // namespace desktop
