#include "engine/render/RenderDevice.h"

#include <SDL.h>

#include <cstddef>
#include <cstring>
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
    // Compares the text OpenGL reports for its renderer with the known CPU rasterisers. Drivers
    // whose SDL name does not start with "opengl" count as real GPUs, and so does one that yields
    // no text.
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
    device->canvasSurface_ = device->headlessSurface_;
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
    device->presenter_ = createWindowRenderer(window, choice);
    if (!device->presenter_) return nullptr;
    device->kind_ = kindOf(device->presenter_);
    if (device->kind_ == RendererKind::Software) {
        if (!device->createSoftwareCanvas()) return nullptr;
    } else {
        device->renderer_ = device->presenter_;
        if (!device->createCanvasTexture()) return nullptr;
    }
    device->textures_ = std::make_unique<TextureCache>(device->renderer_);
    return device;
}

RenderDevice::~RenderDevice() {
    textures_.reset();
    if (renderer_ && renderer_ != presenter_) SDL_DestroyRenderer(renderer_);
    if (canvas_) SDL_DestroyTexture(canvas_);
    if (presenter_) SDL_DestroyRenderer(presenter_);
    if (ownsCanvasSurface_) SDL_FreeSurface(canvasSurface_);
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
    // Filtering shows only when the window's size differs from the canvas's.
    SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeLinear);
    return true;
}

bool RenderDevice::createSoftwareCanvas() {
    canvas_ = SDL_CreateTexture(presenter_, canvasFormat, SDL_TEXTUREACCESS_STREAMING, width_, height_);
    void* pixels = nullptr;
    int pitch = 0;
    if (!canvas_ || SDL_LockTexture(canvas_, nullptr, &pixels, &pitch) != 0) {
        logError(std::string("render: cannot create the frame canvas: ") + SDL_GetError());
        return false;
    }
    // The software renderer's lock hands out the texture's own pixels, which stay where they are.
    SDL_UnlockTexture(canvas_);
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeLinear);
    canvasSurface_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width_, height_, 32, pitch, canvasFormat);
    ownsCanvasSurface_ = canvasSurface_ != nullptr;
    renderer_ = canvasSurface_ ? SDL_CreateSoftwareRenderer(canvasSurface_) : nullptr;
    if (!renderer_) {
        logError(std::string("render: cannot create the canvas' renderer: ") + SDL_GetError());
        return false;
    }
    return true;
}

std::string RenderDevice::getDriverName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return {};
    return info.name;
}

void RenderDevice::beginFrame(Color4B clearColor, bool clear) {
    if (canvas_ && presenter_ == renderer_) SDL_SetRenderTarget(renderer_, canvas_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (!clear) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(renderer_);
}

void RenderDevice::endFrame(std::span<const SDL_Rect> changed) {
    SDL_RenderFlush(renderer_);
    if (!canvas_) return;
    if (presenter_ == renderer_) SDL_SetRenderTarget(renderer_, nullptr);
    const Uint64 start = SDL_GetPerformanceCounter();
    if (!changed.empty() && kind_ == RendererKind::Software) {
        presentChangedAreas(changed);
    } else {
        presentWhole();
        pixelsPresented_ += static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(height_);
    }
    presentTicks_ += SDL_GetPerformanceCounter() - start;
}

double RenderDevice::getPresentSeconds() const {
    return static_cast<double>(presentTicks_) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void RenderDevice::presentWhole() {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetRendererOutputSize(presenter_, &windowWidth, &windowHeight);
    const Rect area =
        LetterboxViewport::pictureArea({static_cast<float>(width_), static_cast<float>(height_)},
                                       {static_cast<float>(windowWidth), static_cast<float>(windowHeight)});
    const SDL_Rect picture{static_cast<int>(area.origin.x), static_cast<int>(area.origin.y),
                           static_cast<int>(area.size.width), static_cast<int>(area.size.height)};
    // The bars beside a picture that does not fill the window; the picture replaces the rest.
    if (picture.w != windowWidth || picture.h != windowHeight) {
        SDL_SetRenderDrawBlendMode(presenter_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(presenter_, kBarColor.r, kBarColor.g, kBarColor.b, 255);
        SDL_RenderClear(presenter_);
    }
    SDL_RenderCopy(presenter_, canvas_, nullptr, &picture);
    SDL_RenderPresent(presenter_);
}

void RenderDevice::presentChangedAreas(std::span<const SDL_Rect> changed) {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetRendererOutputSize(presenter_, &windowWidth, &windowHeight);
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
        pixelsPresented_ += static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(height_);
        return;
    }
    for (const SDL_Rect& area : presented_)
        pixelsPresented_ += static_cast<std::uint64_t>(area.w) * static_cast<std::uint64_t>(area.h);
    if (!copyIntoWindowSurface()) {
        for (const SDL_Rect& area : presented_) {
            SDL_RenderSetClipRect(presenter_, &area);
            SDL_RenderCopy(presenter_, canvas_, &area, &area);
        }
        SDL_RenderSetClipRect(presenter_, nullptr);
        SDL_RenderFlush(presenter_);
    }
    SDL_UpdateWindowSurfaceRects(window_, presented_.data(), static_cast<int>(presented_.size()));
}

// SDL converts every pixel when it copies the canvas into a window surface without an alpha
// channel; where the colour channels lie the same, the rows are copied as they are (the window
// system ignores the fourth byte).
bool RenderDevice::copyIntoWindowSurface() {
    SDL_Surface* shown = canvasSurface_ ? SDL_GetWindowSurface(window_) : nullptr;
    const bool sameChannels = shown && shown->format->BytesPerPixel == 4 && shown->format->Rmask == 0xff0000 &&
                              shown->format->Gmask == 0xff00 && shown->format->Bmask == 0xff && shown->w == width_ &&
                              shown->h == height_;
    if (!sameChannels) return false;
    for (const SDL_Rect& area : presented_) {
        const auto* from = static_cast<const unsigned char*>(canvasSurface_->pixels) +
                           static_cast<std::ptrdiff_t>(area.y) * canvasSurface_->pitch +
                           static_cast<std::ptrdiff_t>(area.x) * 4;
        auto* to = static_cast<unsigned char*>(shown->pixels) + static_cast<std::ptrdiff_t>(area.y) * shown->pitch +
                   static_cast<std::ptrdiff_t>(area.x) * 4;
        for (int row = 0; row < area.h; ++row, from += canvasSurface_->pitch, to += shown->pitch)
            std::memcpy(to, from, static_cast<std::size_t>(area.w) * 4);
    }
    return true;
}

Image RenderDevice::readCanvas() const {
    Image image(width_, height_);
    if (image.isEmpty()) return image;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    const bool canvasIsTarget = canvas_ && presenter_ == renderer_;
    if (canvasIsTarget) SDL_SetRenderTarget(renderer_, canvas_);
    if (SDL_RenderReadPixels(renderer_, nullptr, canvasFormat, image.getPixels(), image.getPitch()) != 0) {
        logError(std::string("render: cannot read the canvas: ") + SDL_GetError());
    }
    if (canvasIsTarget) SDL_SetRenderTarget(renderer_, previous);
    return image;
}

} // namespace engine
