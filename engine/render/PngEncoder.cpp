#include "engine/render/PngEncoder.h"

#include <png.h>
#include <SDL_endian.h>

#include <cstddef>
#include <new>

namespace engine {
namespace {

void appendToString(png_structp png, png_bytep data, png_size_t length) {
    // An exception must not cross libpng's C frames; running out of memory becomes libpng's own error.
    bool appended = true;
    try {
        static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    if (!appended) png_error(png, "out of memory for the encoded picture");
}

void flushNothing(png_structp) {}

/// libpng reports errors by jumping back into this function, so it holds nothing that
/// needs destroying besides the libpng structures; `out` belongs to the caller.
bool writeRows(const void* pixels, int width, int height, int pitch, PixelOrder order, std::string& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendToString, flushNothing);
    // A light compression keeps a full-screen capture near 10 ms instead of the 60 ms of the default level.
    png_set_compression_level(png, 3);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (order == PixelOrder::ArgbWords) {
        // ARGB words are B, G, R, A bytes in memory on little-endian machines, A, R, G, B on big-endian ones.
        if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
            png_set_bgr(png);
        } else {
            png_set_swap_alpha(png);
        }
    }
    for (int y = 0; y < height; ++y) {
        png_write_row(png, static_cast<png_const_bytep>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::string encodePng(const void* pixels, int width, int height, int pitch, PixelOrder order) {
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4) return {};
    std::string out;
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (!writeRows(pixels, width, height, pitch, order, out)) return {};
    return out;
}

} // namespace engine
