/*
 * Turns a PNG or JPEG file into an SDL surface through checks ordered by cost: the file's size on
 * disk, then the picture's size from its header, then the decode itself. One stream and one
 * growing buffer serve every read, so each read continues where the last one stopped. A failure at
 * any step logs one line and returns null before the next step starts.
 */
#include "engine/render/PictureLimits.h"

#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/base/Log.h"
#include "engine/ui/ImageSizeCache.h"

namespace engine {
namespace {

// A compressed picture is smaller than its pixels; one much larger is no picture worth reading.
std::uintmax_t largestFile(const PictureLimits& limits) { return 2 * static_cast<std::uintmax_t>(limits.maxBytes); }

constexpr std::uintmax_t kHeaderBytes = 64 * 1024;

// Grows the buffer first, then trims it to what gcount() reports, so a short or failed read leaves
// no zero padding that could pass for file data.
void appendBytes(std::ifstream& in, std::uintmax_t count, std::vector<std::uint8_t>& data) {
    const std::size_t start = data.size();
    data.resize(start + static_cast<std::size_t>(count));
    in.read(reinterpret_cast<char*>(data.data() + start), static_cast<std::streamsize>(count));
    data.resize(start + static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
}

std::string tooLarge(const Size& size, const PictureLimits& limits) {
    const auto width = static_cast<std::uint64_t>(size.width);
    const auto height = static_cast<std::uint64_t>(size.height);
    const std::string pixels = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width > static_cast<std::uint64_t>(limits.maxSide) || height > static_cast<std::uint64_t>(limits.maxSide))
        return pixels + ", more than " + std::to_string(limits.maxSide) + " on a side";
    // Both sides are within maxSide here, so the 64-bit product cannot overflow. With the
    // defaults, 4096 x 4096 x 4 is exactly maxBytes and still passes.
    if (width * height * 4 > limits.maxBytes)
        return pixels + ", more than the " + std::to_string(limits.maxBytes) + " bytes pictures may take";
    return {};
}

} // namespace

SDL_Surface* loadPictureWithinLimits(const std::string& fullPath, const PictureLimits& limits, const std::string& who) {
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(fullPath, error);
    if (error) {
        logError(who + ": cannot read " + fullPath + ": " + error.message());
        return nullptr;
    }
    // Bounds what is read into memory below; with the default limits that is 134217728 bytes,
    // which also fits the int cast at the decode.
    if (fileBytes > largestFile(limits)) {
        logError(who + ": " + fullPath + " is " + std::to_string(fileBytes) + " bytes, too large for a picture");
        return nullptr;
    }
    // The header first: a PNG's size is in its first 24 bytes, a JPEG's in its first markers.
    std::ifstream in(fullPath, std::ios::binary);
    std::vector<std::uint8_t> data;
    appendBytes(in, std::min<std::uintmax_t>(fileBytes, kHeaderBytes), data);
    std::optional<Size> size = ImageSizeCache::sizeFromHeader(data);
    if (!size && fileBytes > data.size()) {
        // A JPEG may carry a large preview before its frame header.
        appendBytes(in, fileBytes - data.size(), data);
        size = ImageSizeCache::sizeFromHeader(data);
    }
    if (!size) {
        logError(who + ": " + fullPath + " is not a PNG or JPEG picture");
        return nullptr;
    }
    if (const std::string reason = tooLarge(*size, limits); !reason.empty()) {
        logError(who + ": " + fullPath + " is " + reason + "; not loaded");
        return nullptr;
    }
    // Adds nothing when the header search already read the whole file.
    appendBytes(in, fileBytes - data.size(), data);
    // SDL reads straight from `data` without copying it, so the buffer must outlive this call; the
    // 1 makes IMG_Load_RW close the stream, also on failure.
    SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1);
    if (!surface) logError(who + ": cannot read " + fullPath + ": " + IMG_GetError());
    return surface;
}

} // namespace engine
