// Pictures larger than the renderer takes (a downloaded package may hold any
// PNG) are refused from their header, before their pixels cost memory, with
// one log line naming the file; pictures within the limits load as before.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/PngEncoder.h"
#include "engine/render/TextureCache.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestSupport.h"

namespace {

std::string png(int width, int height) {
    // The cast comes before the product, so the count is computed as std::size_t rather than int.
    const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xff336699u);
    return engine::encodePng(pixels.data(), width, height, width * 4, engine::PixelOrder::ArgbWords);
}

// The CRC-32 that PNG chunks end with, one bit at a time: start with all bits set, invert at the
// end. For "IEND" it gives 0xae426082.
std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (const char byte : bytes) {
        // char may be signed; without the cast a byte from 0x80 up would be sign-extended and
        // disturb the upper 24 bits.
        crc ^= static_cast<std::uint8_t>(byte);
        // Subtracting the lowest bit from 0 gives all ones or all zeros, so the polynomial is
        // applied only when the bit shifted out was 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its numbers with the highest byte first: 30000, which is 0x7530, becomes the bytes 00
// 00 75 30.
std::string bigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// The length counts the data alone, while the checksum covers the kind and the data. An empty
// chunk is therefore 12 bytes long with a length of 0.
std::string chunk(const std::string& kind, const std::string& data) {
    return bigEndian(static_cast<std::uint32_t>(data.size())) + kind + data + bigEndian(crc32(kind + data));
}

/// A well-formed PNG header claiming `width` x `height`, and no pixel data at all.
std::string headerOnly(std::uint32_t width, std::uint32_t height) {
    // The explicit length keeps the zero bytes; without it the string would end at the first of
    // them and the header would fall short of its 13 bytes.
    const std::string header = bigEndian(width) + bigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IEND", "");
}

// The picture is a function, so its bytes are made only when its case runs.
struct LimitCase {
    const char* name;
    std::function<std::string()> picture;
    engine::PictureLimits limits;
    const char* reason; // in the log line; empty when the picture loads
};

void PrintTo(const LimitCase& limit, std::ostream* out) { *out << limit.name; }

// Shares its name with the engine's struct, so the limits themselves are written
// engine::PictureLimits here.
class PictureLimits : public testing::TestWithParam<LimitCase> {
protected:
    render_testing::RenderFixture fixture_;
    testing_support::TemporaryFolder folder_;
    testing_support::LogCapture log_;
};

TEST_P(PictureLimits, RefusesFromTheHeaderWithOneLineNamingTheFile) {
    const std::string path = folder_.path() + "picture.png";
    folder_.write("picture.png", GetParam().picture());
    engine::TextureCache& cache = fixture_.getDevice().getTextureCache();
    cache.setPictureLimits(GetParam().limits);

    // Reset after the file is written, and read before Image::load, so the figure covers the
    // cache's own work and not the making of the picture.
    allocation_counter::resetLargest();
    SDL_Texture* texture = cache.get(path);
    const std::size_t largest = allocation_counter::largest();
    const engine::Image image = engine::Image::load(path);

    if (std::string(GetParam().reason).empty()) {
        EXPECT_NE(texture, nullptr);
        EXPECT_FALSE(image.isEmpty());
        return;
    }
    EXPECT_EQ(texture, nullptr);
    if (allocation_counter::isCounting()) {
        // The limit is 4 MiB. Decoding the 16384 square at 4 bytes a pixel would take 1 GiB.
        EXPECT_LT(largest, std::size_t{4} << 20) << "nothing is decoded";
    }
    // Counts the lines instead of searching for one, so a refusal logged twice fails as well.
    int lines = 0;
    for (const std::string& line : log_.lines())
        lines += line.find("texture: " + path) != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log_.contains(GetParam().reason)) << GetParam().reason;
    // Image::load is not given the cache's limits, so its refusal is expected only in cases that
    // keep the default byte limit.
    if (GetParam().limits.maxBytes == engine::PictureLimits{}.maxBytes) {
        EXPECT_TRUE(image.isEmpty());
        EXPECT_TRUE(log_.contains("image: " + path));
    }
}

const engine::PictureLimits kDefaultLimits;

// The sizes sit on both sides of the limit: 4096 loads and 4097 does not. The byte case needs 200
// * 20 * 4 = 16000 bytes and is allowed 15999.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureLimits,
    testing::Values(LimitCase{"within_the_limits", [] { return png(4096, 2); }, kDefaultLimits, ""},
                    LimitCase{"one_pixel_too_wide", [] { return png(4097, 1); }, kDefaultLimits,
                              "4097 x 1 pixels, more than 4096 on a side"},
                    LimitCase{"one_pixel_too_tall", [] { return png(1, 4097); }, kDefaultLimits,
                              "1 x 4097 pixels, more than 4096 on a side"},
                    LimitCase{"a_huge_header_without_data", [] { return headerOnly(30000, 30000); }, kDefaultLimits,
                              "30000 x 30000 pixels, more than 4096 on a side"},
                    LimitCase{"a_16384_square_header", [] { return headerOnly(16384, 16384); }, kDefaultLimits,
                              "16384 x 16384 pixels"},
                    LimitCase{"more_bytes_than_the_limit", [] { return png(200, 20); },
                              engine::PictureLimits{.maxSide = 4096, .maxBytes = 200 * 20 * 4 - 1},
                              "200 x 20 pixels, more than the 15999 bytes pictures may take"},
                    LimitCase{"not_a_picture", [] { return std::string("GIF89a and so on"); }, kDefaultLimits,
                              "is not a PNG or JPEG picture"}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

} // namespace
