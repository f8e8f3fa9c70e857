#pragma once
// Where frames are drawn: an SDL renderer and its design-size canvas.
//
// Every frame is drawn into a canvas of the design size (750 x 1334 for the
// game); a window then shows the canvas scaled to fit, keeping its
// proportions, with black bars on the sides left over (letterbox), and headless runs draw into an ARGB8888 surface with
// SDL's software renderer and no display at all. Screenshots always read the canvas, so a window's picture and a
// headless picture are the same pixels.
//
// Renderer choice for windows: Automatic takes SDL's accelerated renderer
// when one can be created on a real GPU and falls back to the software
// renderer (also where OpenGL is only Mesa's CPU rasteriser, as under Xvfb);
// a machine that shows no GPU device gets the software renderer without
// OpenGL ever being loaded. Gpu insists on an accelerated renderer, emulated
// or not.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

enum class RendererChoice { Automatic, Software, Gpu };
enum class RendererKind { Software, Gpu };

class RenderDevice {
public:
    /// A device with no display: software renderer on an ARGB8888 surface of `width` x `height` pixels.
    /// Null, with one log line, when SDL cannot create it.
    static std::unique_ptr<RenderDevice> createHeadless(int width, int height);
    /// A device drawing into `window` (not owned; must outlive the device) through a canvas of the given size.
    /// Null, with one log line, when no renderer of the requested choice works.
    static std::unique_ptr<RenderDevice> createForWindow(SDL_Window* window, RendererChoice choice, int width,
                                                         int height);
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    SDL_Renderer* getRenderer() const { return renderer_; }
    RendererKind getKind() const { return kind_; }
    /// SDL's name of the renderer ("software", "opengl", ...).
    std::string getDriverName() const;
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    TextureCache& getTextureCache() { return *textures_; }
    /// The ARGB8888 surface the software renderer draws into while no texture is its target (the canvas);
    /// null with a GPU renderer.
    SDL_Surface* getCanvasSurface() const { return canvasSurface_; }

    /// Starts a frame: the canvas becomes the target and is cleared to `clearColor`, or left
    /// as it is when `clear` is false (the frame covers all of it).
    void beginFrame(Color4B clearColor, bool clear = true);
    /// Ends a frame: a window shows the canvas letterboxed in the window; headless does nothing.
    /// `changed` (canvas pixels; none for all of it) is where the frame differs from the one shown.
    void endFrame(std::span<const SDL_Rect> changed = {});
    /// Seconds spent showing frames in the window so far (copies into the window and its update).
    double getPresentSeconds() const;
    /// Canvas pixels shown in the window so far, each frame's changed area (or all of it).
    std::uint64_t getPixelsPresented() const { return pixelsPresented_; }
    /// The canvas as it is now (the last frame once `endFrame()` ran).
    Image readCanvas() const;

private:
    RenderDevice() = default;
    bool createCanvasTexture();
    /// Software windows: the canvas is a streaming texture of the window's renderer, drawn into by a
    /// software renderer of its own on the texture's pixels, so the painter can blend into them itself.
    bool createSoftwareCanvas();
    /// The software renderer draws into the window's surface: only `changed` is copied and sent.
    void presentChangedAreas(std::span<const SDL_Rect> changed);
    /// Copies the rectangles of presented_ from the canvas surface into the window's surface of the same size;
    /// false when that cannot be done row by row.
    bool copyIntoWindowSurface();
    /// The whole canvas, letterboxed, with its bars.
    void presentWhole();

    /// Draws the frames.
    SDL_Renderer* renderer_ = nullptr;
    /// Shows the canvas in the window: renderer_ itself on a GPU, the window's own with software.
    SDL_Renderer* presenter_ = nullptr;
    SDL_Surface* headlessSurface_ = nullptr;
    /// Where the software renderer draws: the headless surface, or one on the software canvas' pixels.
    SDL_Surface* canvasSurface_ = nullptr;
    bool ownsCanvasSurface_ = false;
    SDL_Texture* canvas_ = nullptr; // windows only: the design-size canvas of presenter_
    SDL_Window* window_ = nullptr;
    /// The changed rectangles clipped to the canvas, kept between frames.
    std::vector<SDL_Rect> presented_;
    std::unique_ptr<TextureCache> textures_;
    std::uint64_t presentTicks_ = 0;
    std::uint64_t pixelsPresented_ = 0;
    RendererKind kind_ = RendererKind::Software;
    int width_ = 0;
    int height_ = 0;
};

} // namespace engine
