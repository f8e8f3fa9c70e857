#include "engine/scene/RenderTexture.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"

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
    ++image_.revision;
    if (!rendered) logError("RenderTexture: capture of '" + root.getName() + "' failed");
    return rendered;
}

bool RenderTexture::saveToFile(const std::string& fileName, std::function<void(const std::string& fullPath)> done) {
    const std::string fullPath = FileUtils::getInstance().getWritablePath() + fileName;
    RenderTextureBackend* backend = RenderTextureBackend::get();
    const bool saved = backend && backend->savePng(image_, fullPath);
    if (!saved) logError("RenderTexture: could not save " + fullPath + (backend ? "" : " (no renderer installed)"));
    if (done) {
        MainThreadQueue::getInstance().post(
            [done = std::move(done), result = saved ? fullPath : std::string()] { done(result); });
    }
    return saved;
}

} // namespace engine
