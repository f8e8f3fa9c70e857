/*
 * Reads a picture's pixel size from the first bytes of its file and remembers it by file name.
 * applySize asks getSize, which on a cache miss loads the file and passes its bytes to
 * sizeFromHeader. That tries PNG first, then JPEG, and a file matching neither gives no size.
 */
#include "engine/ui/ImageSizeCache.h"

#include <cstdint>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Does no bounds check, so callers must first make sure offset + bytes fits in data. The bytes
// 0x01 0x02 give 258.
std::uint32_t bigEndian(const std::vector<std::uint8_t>& data, std::size_t offset, std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t index = 0; index < bytes; ++index)
        value = (value << 8) | data[offset + index];
    return value;
}

std::optional<Size> pngSize(const std::vector<std::uint8_t>& data) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.size() < 24) return std::nullopt;
    for (std::size_t index = 0; index < 8; ++index) {
        if (data[index] != kSignature[index]) return std::nullopt;
    }
    // The signature takes 8 bytes and the first chunk's length and type 8 more, so width starts at
    // 16 and height at 20.
    return Size{static_cast<float>(bigEndian(data, 16, 4)), static_cast<float>(bigEndian(data, 20, 4))};
}

std::optional<Size> jpegSize(const std::vector<std::uint8_t>& data) {
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
    std::size_t offset = 2;
    while (offset + 9 < data.size()) {
        if (data[offset] != 0xFF) return std::nullopt;
        const std::uint8_t marker = data[offset + 1];
        const std::size_t length = bigEndian(data, offset + 2, 2);
        // Start-of-frame markers carry the size; C4, C8 and CC are other tables.
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // Height is stored before width, after the marker, the length and one precision byte.
            return Size{static_cast<float>(bigEndian(data, offset + 7, 2)),
                        static_cast<float>(bigEndian(data, offset + 5, 2))};
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // leads to 20.
        offset += 2 + length;
    }
    return std::nullopt;
}

} // namespace

ImageSizeCache& ImageSizeCache::getInstance() {
    static ImageSizeCache cache;
    return cache;
}

std::optional<Size> ImageSizeCache::getSize(std::string_view fileName) {
    std::string key(fileName);
    if (auto found = sizes_.find(key); found != sizes_.end()) return found->second;
    std::optional<Size> size = sizeFromHeader(FileUtils::getInstance().getDataFromFile(fileName));
    // Misses are not remembered: the downloaded package may bring the picture later.
    if (size) sizes_.emplace(std::move(key), *size);
    return size;
}

std::optional<Size> ImageSizeCache::sizeFromHeader(const std::vector<std::uint8_t>& data) {
    std::optional<Size> size = pngSize(data);
    return size ? size : jpegSize(data);
}

void ImageSizeCache::applySize(Node& node, std::string_view fileName) {
    if (fileName.empty()) return;
    if (std::optional<Size> size = getSize(fileName)) node.setContentSize(*size);
}

} // namespace engine
