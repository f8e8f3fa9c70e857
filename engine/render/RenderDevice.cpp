#include "engine/render/RenderDevice.h"

#include <SDL.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/render/LetterboxViewport.h"

namespace engine {
namespace {

constexpr Uint32 canvasFormat = SDL_PIXELFORMAT_ARGB8888;
/// The letterbox bars of a window whose shape is not the design's.
constexpr Color4B kBarColor{0, 0, 0, 255};

RendererKind kindOf(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    return (info.flags & SDL_RENDERER_SOFTWARE) ? RendererKind::Software : RendererKind::Gpu;
}

/// True when an "accelerated" OpenGL renderer is really Mesa's rasteriser on the CPU
/// (llvmpipe, softpipe: virtual displays, machines without a GPU driver). It costs more
/// CPU than SDL's own software renderer and draws edges differently, so Automatic skips it.
bool isEmulatedGpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || SDL_strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int glRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString ? reinterpret_cast<const char*>(getString(glRenderer)) : nullptr;
    if (!name) return false;
    const std::string description(name);
    return description.find("llvmpipe") != std::string::npos || description.find("softpipe") != std::string::npos ||
           description.find("Software Rasterizer") != std::string::npos;
}

/// Whether the machine shows programs a GPU: on Linux, a DRM render node. Without one OpenGL can
/// only be Mesa's CPU rasteriser, and merely probing for it loads Mesa's LLVM (some 70 MB that stay
/// resident) and takes a tenth of a second of start-up, so Automatic does not even try then.
bool hasGpuDevice() {
#ifdef __linux__
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
#else
    return true;
#endif
}

SDL_Renderer* createWindowRenderer(SDL_Window* window, RendererChoice choice) {
    if (choice == RendererChoice::Automatic && !hasGpuDevice()) {
        logInfo("render: no GPU device here, using the software renderer");
    } else if (choice != RendererChoice::Software) {
        if (SDL_Renderer* renderer =
                SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)) {
            const bool usable =
                kindOf(renderer) == RendererKind::Gpu && (choice == RendererChoice::Gpu || !isEmulatedGpu(renderer));
            if (usable) return renderer;
            SDL_DestroyRenderer(renderer);
        }
        if (choice == RendererChoice::Gpu) {
            logError(std::string("render: no GPU renderer works here: ") + SDL_GetError());
            return nullptr;
        }
        logInfo("render: no GPU renderer works here (or only an emulated one), using the software renderer");
    }
    // The software renderer then shows frames through the window system's own image transfer;
    // SDL would otherwise put a GPU renderer behind the window's surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) logError(std::string("render: cannot create the software renderer: ") + SDL_GetError());
    return renderer;
}

} // namespace

std::unique_ptr<RenderDevice> RenderDevice::createHeadless(int width, int height) {
    std::unique_ptr<RenderDevice> device(new RenderDevice());
    device->width_ = width;
    device->height_ = height;
    device->headlessSurface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, canvasFormat);
    if (!device->headlessSurface_) {
        logError(std::string("render: cannot create a headless canvas: ") + SDL_GetError());
        return nullptr;
    }
    device->renderer_ = SDL_CreateSoftwareRenderer(device->headlessSurface_);
    if (!device->renderer_) {
        logError(std::string("render: cannot create the headless renderer: ") + SDL_GetError());
        return nullptr;
    }
    device->textures_ = std::make_unique<TextureCache>(device->renderer_);
    return device;
}

std::unique_ptr<RenderDevice> RenderDevice::createForWindow(SDL_Window* window, RendererChoice choice, int width,
                                                            int height) {
    std::unique_ptr<RenderDevice> device(new RenderDevice());
    device->width_ = width;
    device->height_ = height;
    device->window_ = window;
    device->renderer_ = createWindowRenderer(window, choice);
    if (!device->renderer_) return nullptr;
    device->kind_ = kindOf(device->renderer_);
    if (!device->createCanvasTexture()) return nullptr;
    device->textures_ = std::make_unique<TextureCache>(device->renderer_);
    return device;
}

RenderDevice::~RenderDevice() {
    textures_.reset();
    if (canvas_) SDL_DestroyTexture(canvas_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (headlessSurface_) SDL_FreeSurface(headlessSurface_);
}

bool RenderDevice::createCanvasTexture() {
    canvas_ = SDL_CreateTexture(renderer_, canvasFormat, SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (!canvas_) {
        logError(std::string("render: cannot create the frame canvas: ") + SDL_GetError());
        return false;
    }
    // The canvas replaces the window's contents; it is not blended over old frames.
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeLinear);
    return true;
}

std::string RenderDevice::getDriverName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return {};
    return info.name;
}

void RenderDevice::beginFrame(Color4B clearColor, bool clear) {
    if (canvas_) SDL_SetRenderTarget(renderer_, canvas_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (!clear) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(renderer_);
}

void RenderDevice::endFrame(std::span<const SDL_Rect> changed) {
    if (!canvas_) {
        SDL_RenderFlush(renderer_);
        return;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    if (!changed.empty() && kind_ == RendererKind::Software) {
        presentChangedAreas(changed);
        return;
    }
    presentWhole();
}

void RenderDevice::presentWhole() {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &windowWidth, &windowHeight);
    const Rect area =
        LetterboxViewport::pictureArea({static_cast<float>(width_), static_cast<float>(height_)},
                                       {static_cast<float>(windowWidth), static_cast<float>(windowHeight)});
    const SDL_Rect picture{static_cast<int>(area.origin.x), static_cast<int>(area.origin.y),
                           static_cast<int>(area.size.width), static_cast<int>(area.size.height)};
    // The bars beside a picture that does not fill the window; the picture replaces the rest.
    if (picture.w != windowWidth || picture.h != windowHeight) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, kBarColor.r, kBarColor.g, kBarColor.b, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, canvas_, nullptr, &picture);
    SDL_RenderPresent(renderer_);
}

void RenderDevice::presentChangedAreas(std::span<const SDL_Rect> changed) {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &windowWidth, &windowHeight);
    const SDL_Rect canvas{0, 0, width_, height_};
    presented_.clear();
    for (const SDL_Rect& rect : changed) {
        SDL_Rect area{0, 0, 0, 0};
        if (SDL_IntersectRect(&rect, &canvas, &area)) presented_.push_back(area);
    }
    // A stretched part would be filtered from other source positions than the whole: only a
    // window at one pixel per canvas pixel takes part of the picture.
    if (windowWidth != width_ || windowHeight != height_ || presented_.empty()) {
        presentWhole();
        return;
    }
    for (const SDL_Rect& area : presented_) {
        SDL_RenderSetClipRect(renderer_, &area);
        SDL_RenderCopy(renderer_, canvas_, &area, &area);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderFlush(renderer_);
    SDL_UpdateWindowSurfaceRects(window_, presented_.data(), static_cast<int>(presented_.size()));
}

Image RenderDevice::readCanvas() const {
    Image image(width_, height_);
    if (image.isEmpty()) return image;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (canvas_) SDL_SetRenderTarget(renderer_, canvas_);
    if (SDL_RenderReadPixels(renderer_, nullptr, canvasFormat, image.getPixels(), image.getPitch()) != 0) {
        logError(std::string("render: cannot read the canvas: ") + SDL_GetError());
    }
    if (canvas_) SDL_SetRenderTarget(renderer_, previous);
    return image;
}

} // namespace engine
