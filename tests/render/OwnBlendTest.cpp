// The painter blends pictures and translucent fills into the headless canvas with its own loops, and copies
// opaque pictures itself: the pixels must be SDL's own, pixel for pixel, whatever the modulation, the
// rotation, the clip or the part of the picture off the canvas. Each case is
// drawn twice over the same random canvas, once by the painter with the
// canvas' pixels and once by SDL's software renderer, and compared.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "engine/render/Painter.h"
#include "engine/render/PixelBlend.h"
#include "engine/render/ReadableTexture.h"
#include "engine/render/RenderDevice.h"

namespace {

// The centres in the case table are chosen against this size: those "partly off the canvas" reach
// past 320 or 240, or below 0. Changing it can quietly turn them into ordinary cases.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

/// Random ARGB pixels, with some of alpha 0 and some of alpha 255 among them.
void fillRandom(SDL_Surface* surface, unsigned seed) {
    // A fixed seed gives the same pixels on every call, which lets two separate runs start from
    // identical canvases.
    std::mt19937 random(seed);
    for (int y = 0; y < surface->h; ++y) {
        // The pitch counts bytes, so the row is found through a byte pointer before it is read as
        // 32-bit pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            std::uint32_t pixel = random();
            // The order matters where both conditions hold, as at x = 0 and x = 35: the alpha is
            // cleared first and then set, so those pixels end up opaque.
            if (x % 7 == 0) pixel &= 0x00ffffff;
            if (x % 5 == 0) pixel |= 0xff000000;
            row[x] = pixel;
        }
    }
}

// Copies row by row and leaves out any padding the pitch adds, so two surfaces compare equal
// whenever their visible pixels do.
std::vector<std::uint32_t> pixelsOf(const SDL_Surface* surface) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(surface->pixels) +
                                                                 y * surface->pitch);
        pixels.insert(pixels.end(), row, row + surface->w);
    }
    return pixels;
}

enum class Shape { Picture, Fill, RoundedFill };

// The shape is scaled and turned about its own origin, which is then placed at `centre`. `clipped`
// turns on one fixed clip rectangle that draw() defines, so a clipped case has to choose a centre
// that makes its shape cross that rectangle's edge.
struct BlendCase {
    const char* name;
    float degrees;
    float scale;
    engine::Vec2 centre;
    engine::Color4B modulate;
    bool clipped;
    Shape shape = Shape::Picture;
    /// The picture's own mode: none for an opaque picture, which is copied rather than blended.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    /// A rounded fill's corner radius (past half its height: a pill, no band between the corners).
    float radius = 24;
};

void PrintTo(const BlendCase& blend, std::ostream* out) { *out << blend.name; }

/// The canvas after drawing `blend` with a painter that blends by itself (`own`) or leaves it to SDL.
std::vector<std::uint32_t> draw(const BlendCase& blend, bool own) {
    // Each call gets a device of its own, so nothing drawn in one run can reach the other. The
    // canvas surface belongs to the device and is not freed here.
    auto device = engine::RenderDevice::createHeadless(kWidth, kHeight);
    SDL_Surface* canvas = device->getCanvasSurface();
    // Canvas and picture use different seeds. The test fills its untouched canvas with seed 1 as
    // well, so the two places have to change together.
    fillRandom(canvas, 1);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 97, 61, 32, SDL_PIXELFORMAT_ARGB8888);
    fillRandom(picture, 2);
    SDL_Texture* texture = engine::createReadableTexture(device->getRenderer(), picture);
    SDL_FreeSurface(picture);
    SDL_SetTextureBlendMode(texture, blend.mode);
    {
        // The inner scope ends the painter before the texture it drew with is destroyed.
        engine::Painter painter(device->getRenderer());
        // The only difference between the two runs: with the canvas' pixels the painter can blend
        // by itself, without them it leaves the work to SDL.
        if (own) painter.setCanvasSurface(canvas);
        painter.beginTarget({kWidth, kHeight}, kWidth, kHeight);
        // The clip covers x from 40 to 190 and y from 30 to 130. The "clipped" picture centred on
        // (60.5, 40.5) spans 12 to 109 and 10 to 71, so it is cut on two sides.
        if (blend.clipped) painter.pushClip(engine::AffineTransform::identity(), {{40, 30}, {150, 100}});
        const float angle = blend.degrees * std::numbers::pi_v<float> / 180;
        // A rotation times one scale for both axes, without shear. A quarter turn at scale 1 gives
        // a and d of about 0, b of 1 and c of -1.
        engine::AffineTransform world;
        world.a = blend.scale * std::cos(angle);
        world.b = blend.scale * std::sin(angle);
        world.c = -world.b;
        world.d = world.a;
        world.tx = blend.centre.x;
        world.ty = blend.centre.y;
        switch (blend.shape) {
        case Shape::Picture:
            // The rectangle is centred on the origin, so the picture turns about its middle. Its
            // sides are odd, 97 and 61, which is why unrotated cases use centres ending in .5:
            // 160.5 - 48.5 puts the edge on 112, a whole pixel.
            painter.drawTexture(texture, world, {{-48.5f, -30.5f}, {97, 61}}, {}, blend.modulate);
            break;
        case Shape::Fill:
            // At scale 1 and centre (160, 120) this spans 10 to 310 across and 10 to 270 the other
            // way, so a large fill also runs off the 240-pixel side. Scale 0.3 makes it 90 by 78.
            painter.fillRect(world, {{-150, -110}, {300, 260}}, blend.modulate);
            break;
        case Shape::RoundedFill:
            painter.fillRoundedRect(world, {{-150, -110}, {300, 260}}, blend.radius, blend.modulate);
            break;
        }
        // SDL's renderer may hold draw commands back in a batch. They have to be carried out
        // before the canvas is read directly through its surface.
        SDL_RenderFlush(device->getRenderer());
    }
    SDL_DestroyTexture(texture);
    return pixelsOf(canvas);
}

class OwnBlendTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(OwnBlendTest, GivesSdlsPixels) {
    const std::vector<std::uint32_t> sdl = draw(GetParam(), false);
    const std::vector<std::uint32_t> own = draw(GetParam(), true);
    ASSERT_EQ(sdl.size(), own.size());
    int differing = 0;
    // Counts the differences instead of comparing the vectors in an expectation, so a failure
    // prints one number and not two lists of 76800 pixels.
    for (std::size_t i = 0; i < sdl.size(); ++i)
        differing += sdl[i] != own[i] ? 1 : 0;
    EXPECT_EQ(differing, 0);
    // The case drew something: the canvas is not the random one it started as.
    auto untouched = engine::RenderDevice::createHeadless(kWidth, kHeight);
    // If both runs drew nothing they would agree and the comparison above would pass, so the
    // result is also held against the starting canvas, made with the same size and seed as in
    // draw().
    fillRandom(untouched->getCanvasSurface(), 1);
    EXPECT_NE(own, pixelsOf(untouched->getCanvasSurface()));
}

constexpr engine::Color4B kWhite{255, 255, 255, 255};

// The fills come in large and small sizes, and each shape has a clipped case. The nearly opaque
// fill at scale 0.2 and centre (300, 230) spans 270 to 330 and 208 to 260, which also takes it
// past two canvas edges.
INSTANTIATE_TEST_SUITE_P(
    Cases, OwnBlendTest,
    ::testing::Values(
        BlendCase{"plain", 0, 1, {160.5f, 120.5f}, kWhite, false},
        BlendCase{"fading", 0, 1, {160.5f, 120.5f}, {255, 255, 255, 128}, false},
        BlendCase{"tinted", 0, 1, {160.5f, 120.5f}, {200, 90, 30, 255}, false},
        BlendCase{"tinted and fading", 0, 1, {160.5f, 120.5f}, {10, 250, 130, 3}, false},
        BlendCase{"partly off the canvas", 0, 1, {10.5f, 230.5f}, {255, 255, 255, 200}, false},
        BlendCase{"clipped", 0, 1, {60.5f, 40.5f}, {255, 128, 255, 255}, true},
        BlendCase{"rotated", 17, 1, {160, 120}, kWhite, false},
        BlendCase{"rotated, fading", -33, 1.7f, {150.3f, 110.8f}, {255, 255, 255, 77}, false},
        BlendCase{"rotated, tinted", 145, 0.6f, {100, 90}, {90, 200, 255, 255}, false},
        BlendCase{"rotated and clipped", 62, 2.5f, {120, 100}, {255, 200, 100, 240}, true},
        BlendCase{"rotated, partly off the canvas", 200, 2, {300, 20}, kWhite, false},
        BlendCase{"a quarter turn", 90, 1, {160, 120}, {255, 255, 255, 128}, false},
        BlendCase{"a large fill", 0, 1, {160, 120}, {30, 60, 200, 140}, false, Shape::Fill},
        BlendCase{"a large fill, clipped", 0, 1, {160, 120}, {250, 0, 90, 1}, true, Shape::Fill},
        BlendCase{"a large rounded fill", 0, 1, {170, 130}, {0, 0, 0, 128}, false, Shape::RoundedFill},
        BlendCase{"a small fill", 0, 0.3f, {100.5f, 80.5f}, {30, 60, 200, 140}, false, Shape::Fill},
        BlendCase{"a small fill, clipped", 0, 0.4f, {50, 40}, {250, 0, 90, 1}, true, Shape::Fill},
        BlendCase{"a small fill, nearly opaque", 0, 0.2f, {300, 230}, {255, 255, 0, 254}, false, Shape::Fill},
        BlendCase{"a small rounded fill", 0, 0.5f, {170, 130}, {0, 0, 0, 128}, false, Shape::RoundedFill},
        BlendCase{"a small rounded fill, clipped", 0, 0.5f, {60, 50}, {200, 100, 255, 77}, true, Shape::RoundedFill},
        BlendCase{"a small translucent pill",
                  0,
                  0.3f,
                  {120, 100},
                  {90, 30, 220, 160},
                  false,
                  Shape::RoundedFill,
                  SDL_BLENDMODE_BLEND,
                  200},
        BlendCase{"opaque", 0, 1, {160.5f, 120.5f}, kWhite, false, Shape::Picture, SDL_BLENDMODE_NONE},
        BlendCase{"opaque, clipped", 0, 1, {60.5f, 40.5f}, kWhite, true, Shape::Picture, SDL_BLENDMODE_NONE},
        BlendCase{
            "opaque, partly off the canvas", 0, 1, {310.5f, 5.5f}, kWhite, false, Shape::Picture, SDL_BLENDMODE_NONE},
        BlendCase{
            "opaque, tinted", 0, 1, {160.5f, 120.5f}, {200, 90, 30, 255}, false, Shape::Picture, SDL_BLENDMODE_NONE},
        BlendCase{
            "opaque, fading", 0, 1, {160.5f, 120.5f}, {255, 255, 255, 100}, false, Shape::Picture, SDL_BLENDMODE_NONE}),
    [](const ::testing::TestParamInfo<BlendCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names: "rotated,
        // fading" becomes "rotated__fading". Names that differ only in punctuation would collide,
        // and parameter names have to be unique.
        std::string name;
        for (const char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// The loops alone against SDL's blit of a whole surface, over every modulation that takes another path.
TEST(OwnBlendLoops, MatchSdlsBlitForEveryKindOfModulation) {
    // In order: no modulation, alpha alone, colour alone, black at the lowest visible alpha, and
    // colour with alpha. The values 254 are one step from unmodulated, where a shortcut taken too
    // early would show.
    const engine::Color4B modulations[] = {
        kWhite, {255, 255, 255, 254}, {254, 255, 255, 255}, {0, 0, 0, 1}, {200, 100, 50, 77}};
    for (const engine::Color4B modulate : modulations) {
        SCOPED_TRACE(testing::Message() << int{modulate.r} << " " << int{modulate.g} << " " << int{modulate.b} << " "
                                        << int{modulate.a});
        // An odd width leaves pixels over at the end of a row for a loop that takes several at
        // once: 301 is 37 groups of 8 and 5 more.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 301, 50, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, 301, 50, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* own = SDL_CreateRGBSurfaceWithFormat(0, 301, 50, 32, SDL_PIXELFORMAT_ARGB8888);
        fillRandom(source, 3);
        // Both targets get the same seed, so they differ afterwards only if the two blends do.
        fillRandom(sdl, 4);
        fillRandom(own, 4);
        // SDL_BlitSurface takes the blend mode and the modulation from the source surface, while
        // blendPixels gets the modulation as an argument.
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceColorMod(source, modulate.r, modulate.g, modulate.b);
        SDL_SetSurfaceAlphaMod(source, modulate.a);
        SDL_BlitSurface(source, nullptr, sdl, nullptr);
        engine::blendPixels({static_cast<const std::uint32_t*>(source->pixels), source->pitch},
                            {static_cast<std::uint32_t*>(own->pixels), own->pitch}, 301, 50, modulate);
        EXPECT_EQ(pixelsOf(sdl), pixelsOf(own));
        SDL_FreeSurface(source);
        SDL_FreeSurface(sdl);
        SDL_FreeSurface(own);
    }
}

} // namespace
