/*
 * Blends and copies 32-bit pixels on the CPU, alpha in the top byte, then red, green and blue.
 * Functions taking a height find each row by its pitch and pass it to a row loop holding the
 * arithmetic. The blends round differently, some shifting by 8 and one dividing by 255, so
 * swapping them changes pixels. Nothing is clipped here: width and height must fit both buffers,
 * and source and destination must not overlap.
 */
#include "engine/render/PixelBlend.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace engine {
namespace {

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
// GCC builds an AVX2 and a baseline copy of each marked function and picks one for the CPU at load
// time; integer arithmetic keeps their results equal.
#define POMELINE_BLEND_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define POMELINE_BLEND_CLONES
#endif

// Shifts by 8 instead of dividing by 255, rounding each product down: 200 at alpha 128 over 100
// gives 100 + 49 = 149.
POMELINE_BLEND_CLONES
void blendRowPlain(const std::uint32_t* __restrict source, std::uint32_t* __restrict destination, int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t s = source[x];
        const std::uint32_t d = destination[x];
        const std::uint32_t a = s >> 24;
        const std::uint32_t keep = 255 - a;
        const std::uint32_t red = ((((s >> 16) & 0xff) * a) >> 8) + ((((d >> 16) & 0xff) * keep) >> 8);
        const std::uint32_t green = ((((s >> 8) & 0xff) * a) >> 8) + ((((d >> 8) & 0xff) * keep) >> 8);
        const std::uint32_t blue = (((s & 0xff) * a) >> 8) + (((d & 0xff) * keep) >> 8);
        const std::uint32_t alpha = ((a * 255) >> 8) + (((d >> 24) * keep) >> 8);
        const std::uint32_t blended = alpha << 24 | red << 16 | green << 8 | blue;
        // The two ends bypass the shifts, which would darken them: 255 * 255 >> 8 is 254, not 255.
        destination[x] = a == 0 ? d : a == 255 ? s : blended;
    }
}

// The formula lives in blendModulatedPixel(), so a change there reaches both blendPixels() and
// blendModulatedRow().
POMELINE_BLEND_CLONES
void blendRowModulated(const std::uint32_t* __restrict source, std::uint32_t* __restrict destination, int width,
                       std::uint32_t modulateRed, std::uint32_t modulateGreen, std::uint32_t modulateBlue,
                       std::uint32_t modulateAlpha) {
    for (int x = 0; x < width; ++x) {
        destination[x] =
            blendModulatedPixel(source[x], destination[x], modulateRed, modulateGreen, modulateBlue, modulateAlpha);
    }
}

POMELINE_BLEND_CLONES
void blendRowFill(std::uint32_t* __restrict destination, int width, std::uint32_t color, std::uint32_t alpha) {
    const std::uint32_t redBlue = color & 0xff00ff;
    const std::uint32_t green = color & 0xff00;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t d = destination[x];
        // Red and blue share one word. A negative difference wraps around, and the mask drops the
        // stray high bits after the sum. The green line works alike: 50 at alpha 128 over 100
        // gives 100 - 25 = 75.
        const std::uint32_t outRedBlue = ((d & 0xff00ff) + ((redBlue - (d & 0xff00ff)) * alpha >> 8)) & 0xff00ff;
        const std::uint32_t outGreen = ((d & 0xff00) + ((green - (d & 0xff00)) * alpha >> 8)) & 0xff00;
        destination[x] = outRedBlue | outGreen | 0xff000000;
    }
}

// The colour arrives already multiplied by alpha, so only the destination is scaled. Each sum
// stays within 255, as the scaled part is at most `rest` and the added part at most `alpha`; no
// channel carries into its neighbour.
POMELINE_BLEND_CLONES
void blendRowFilledRect(std::uint32_t* __restrict destination, int width, std::uint32_t premultiplied,
                        std::uint32_t alpha) {
    const std::uint32_t rest = 255 - alpha;
    const std::uint32_t red = premultiplied >> 16;
    const std::uint32_t green = premultiplied >> 8 & 0xff;
    const std::uint32_t blue = premultiplied & 0xff;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t d = destination[x];
        destination[x] = (((d >> 24) * rest / 255 + alpha) << 24) | (((d >> 16 & 0xff) * rest / 255 + red) << 16) |
                         (((d >> 8 & 0xff) * rest / 255 + green) << 8) | ((d & 0xff) * rest / 255 + blue);
    }
}

// The pitch counts bytes, so the step is made on a byte pointer, widened before multiplying to
// avoid int overflow.
template <typename Pixel> Pixel* rowAt(Pixel* pixels, int pitch, int y) {
    using Byte = std::conditional_t<std::is_const_v<Pixel>, const unsigned char, unsigned char>;
    return reinterpret_cast<Pixel*>(reinterpret_cast<Byte*>(pixels) + static_cast<std::ptrdiff_t>(pitch) * y);
}

} // namespace

void blendModulatedRow(const std::uint32_t* source, std::uint32_t* destination, int width, Color4B modulate) {
    blendRowModulated(source, destination, width, modulate.r, modulate.g, modulate.b, modulate.a);
}

void blendPixels(ConstPixelRows source, PixelRows destination, int width, int height, Color4B modulate) {
    // Chosen once for the whole area; opaque white takes the plain loop.
    const bool modulated = modulate.r != 255 || modulate.g != 255 || modulate.b != 255 || modulate.a != 255;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* from = rowAt(source.pixels, source.pitch, y);
        std::uint32_t* to = rowAt(destination.pixels, destination.pitch, y);
        if (modulated) {
            blendRowModulated(from, to, width, modulate.r, modulate.g, modulate.b, modulate.a);
        } else {
            blendRowPlain(from, to, width);
        }
    }
}

void blendFilledRect(PixelRows destination, int width, int height, Color4B color) {
    const std::uint32_t alpha = color.a;
    // SDL premultiplies the colour first.
    const std::uint32_t premultiplied =
        (color.r * alpha / 255) << 16 | (color.g * alpha / 255) << 8 | (color.b * alpha / 255);
    for (int y = 0; y < height; ++y)
        blendRowFilledRect(rowAt(destination.pixels, destination.pitch, y), width, premultiplied, alpha);
}

// Goes row by row because the pitches may differ and bytes past `width` must stay untouched.
void copyPixels(ConstPixelRows source, PixelRows destination, int width, int height) {
    for (int y = 0; y < height; ++y) {
        std::memcpy(rowAt(destination.pixels, destination.pitch, y), rowAt(source.pixels, source.pitch, y),
                    static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    }
}

// Treats the destination as opaque: its alpha becomes 255 even when the colour's alpha is 0 and
// the other channels stay as they were.
void blendFill(PixelRows destination, int width, int height, Color4B color) {
    const std::uint32_t rgb = std::uint32_t{color.r} << 16 | std::uint32_t{color.g} << 8 | color.b;
    for (int y = 0; y < height; ++y)
        blendRowFill(rowAt(destination.pixels, destination.pitch, y), width, rgb, color.a);
}

} // namespace engine
