/*
 * Keeps an RGBA image in a node and hands the real work to one process-wide backend: render()
 * fills the pixels, draw() shows them, and saveToFile() gives the backend a copy to write. Without
 * a backend, render() and saveToFile() log and return false. The result of a save reaches the
 * caller through the main-thread queue, whether it succeeded or not.
 */
#include "engine/scene/RenderTexture.h"

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/DrawContext.h"

namespace engine {

namespace {
RenderTextureBackend* installedBackend = nullptr;
} // namespace

RenderTextureBackend* RenderTextureBackend::get() { return installedBackend; }
void RenderTextureBackend::install(RenderTextureBackend* backend) { installedBackend = backend; }

RenderTexture* RenderTexture::create(int width, int height) {
    auto* texture = new RenderTexture();
    texture->image_.width = std::max(0, width);
    texture->image_.height = std::max(0, height);
    // Four zero bytes per pixel make a transparent image; 750 x 1334 takes 4,002,000 bytes. The
    // cast comes first so that the product is computed in size_t, not int.
    texture->image_.pixels.assign(static_cast<std::size_t>(texture->image_.width) * texture->image_.height * 4, 0);
    texture->setAnchorPoint(Vec2{0.5f, 0.5f});
    texture->setContentSize(
        Size{static_cast<float>(texture->image_.width), static_cast<float>(texture->image_.height)});
    return autoreleaseAfterInit(texture);
}

bool RenderTexture::render(Node& root) {
    RenderTextureBackend* backend = RenderTextureBackend::get();
    if (!backend) {
        logError("RenderTexture: no renderer installed; capture of '" + root.getName() + "' left transparent");
        return false;
    }
    const bool rendered = backend->renderNode(root, image_);
    // Bumped after a failed capture too, since the backend had the image to write into and may
    // have changed it.
    ++image_.revision;
    if (!rendered) logError("RenderTexture: capture of '" + root.getName() + "' failed");
    return rendered;
}

bool RenderTexture::saveToFile(const std::string& fileName, std::function<void(const std::string& fullPath)> done) {
    std::string fullPath = FileUtils::getInstance().getWritablePath() + fileName;
    // The backend calls this on its worker; game callbacks only ever run on the main thread. The
    // callback is taken out before posting, so whatever it holds is released on the main thread too.
    auto deliver = [done = std::move(done), fullPath](bool saved) mutable {
        if (!done) return;
        MainThreadQueue::getInstance().post(
            [done = std::exchange(done, nullptr), result = saved ? fullPath : std::string()] { done(result); });
    };
    RenderTextureBackend* backend = RenderTextureBackend::get();
    if (!backend) logError("RenderTexture: could not save " + fullPath + " (no renderer installed)");
    // The backend gets a copy of deliver, so this one still holds done if the save is refused. A
    // refusing backend never calls its copy, which keeps done to a single call.
    if (!backend || !backend->startSavingPng(image_, std::move(fullPath), deliver)) {
        deliver(false);
        return false;
    }
    return true;
}

void RenderTexture::draw(DrawContext& context, const AffineTransform& world, Color4B modulate) const {
    Node::draw(context, world, modulate);
    context.drawImage(image_, world, {{0, 0}, getContentSize()}, modulate);
}

} // namespace engine
