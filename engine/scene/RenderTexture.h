#pragma once
// An off-screen image of part of the scene graph, kept as a node that can be
// shown (the share screenshot) and saved as a PNG.
//
// The pixels come from a RenderTextureBackend that the renderer installs; with
// none installed (headless runs) capture fails, logs one line, and leaves the
// image transparent; saving fails the same way. Capturing reads the pixels
// back on the main thread, as the renderer requires; saving is the backend's
// work off the main thread. A renderer draws the node as an image of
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
    /// Starts writing `image` (now the save's own copy) as a PNG with alpha to `fullPath` and
    /// returns without waiting for it. `finished` is called once, on any thread, when the save
    /// has ended: true once the whole file is in place, false when it could not be written.
    /// False, with one log line, when the save cannot start; `finished` is then never called.
    virtual bool startSavingPng(RgbaImage image, std::string fullPath, std::function<void(bool saved)> finished) = 0;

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
    void draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const override;

    /// Captures `root` (usually the running scene). False when no backend can capture.
    bool render(Node& root);
    const RgbaImage& getImage() const { return image_; }

    /// Saves the image as captured now as "<writable path><fileName>", a PNG with alpha.
    /// Returns at once: the pixels are copied and encoded and written on a worker thread.
    /// `done` (may be empty) runs once on the main thread, at the start of a frame after the
    /// save has ended, never inside this call. It receives the full path once the whole file
    /// is in place, or an empty string when the file could not be written (the previous file,
    /// if any, is then left as it was). The texture may be released or captured again while
    /// the save runs. Returns false when the save could not even start (no renderer
    /// installed); `done` still receives the empty string.
    bool saveToFile(const std::string& fileName, std::function<void(const std::string& fullPath)> done);

protected:
    RenderTexture() = default;

private:
    RgbaImage image_;
};

} // namespace engine
