#pragma once
// An off-screen image of part of the scene graph, kept as a node that can be
// shown (the share screenshot) and saved as a PNG.
//
// The pixels come from a RenderTextureBackend that the renderer installs; with
// none installed (headless runs) capture fails, logs one line, and leaves the
// image transparent. A renderer draws the node as an image of
// getImage() stretched over the content rectangle.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

/// RGBA pixels, 8 bits per channel, rows from the top.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    /// Bumped on every change so renderers can refresh their texture.
    std::uint64_t revision = 0;
};

/// Implemented by the renderer.
class RenderTextureBackend {
public:
    virtual ~RenderTextureBackend() = default;
    /// Draws `root` and its subtree as the screen would show it into `target`
    /// (which has its width and height set, in pixels of design points). False on failure.
    virtual bool renderNode(Node& root, RgbaImage& target) = 0;
    /// Writes `image` as a PNG with alpha to `fullPath`. False on failure.
    virtual bool savePng(const RgbaImage& image, const std::string& fullPath) = 0;

    /// The installed backend, or null. The caller keeps it alive while installed.
    static RenderTextureBackend* get();
    static void install(RenderTextureBackend* backend);
};

class RenderTexture : public Node {
public:
    /// A transparent image of `width` x `height` pixels (content size the same in points),
    /// anchored at its centre. Autoreleased.
    static RenderTexture* create(int width, int height);
    std::string_view getTypeName() const override { return "RenderTexture"; }

    /// Captures `root` (usually the running scene). False when no backend can capture.
    bool render(Node& root);
    const RgbaImage& getImage() const { return image_; }

    /// Saves the image as "<writable path><fileName>" (PNG). `done` receives the
    /// full path, or an empty string on failure; it runs on the main thread at
    /// the start of the next frame, so saving is asynchronous for the caller.
    bool saveToFile(const std::string& fileName, std::function<void(const std::string& fullPath)> done);

protected:
    RenderTexture() = default;

private:
    RgbaImage image_;
};

} // namespace engine
