#pragma once
// PNG encoding of 8-bit pictures with alpha, in memory. Touches no renderer
// and no shared state, so any thread may encode.

#include <string>

namespace engine {

/// How the four bytes of a pixel lie in memory.
enum class PixelOrder {
    /// Bytes R, G, B, A (SDL_PIXELFORMAT_RGBA32, the render texture's captures).
    Rgba,
    /// 32-bit words 0xAARRGGBB in the machine's byte order (SDL_PIXELFORMAT_ARGB8888, Image).
    ArgbWords,
};

/// The bytes of an 8-bit RGBA PNG file of `width` x `height` pixels, rows from the top,
/// `pitch` bytes apart. Empty when the picture has no size or libpng fails.
std::string encodePng(const void* pixels, int width, int height, int pitch, PixelOrder order);

} // namespace engine
