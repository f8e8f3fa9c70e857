#pragma once
// Pixel sizes of image files (PNG and JPEG headers), so sprites take the size
// of their picture without decoding it. Files are found through FileUtils.
// Sizes found are cached by file name until clear() (call it when the
// resource package changes).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class Node;

class ImageSizeCache {
public:
    static ImageSizeCache& getInstance();

    /// The size in pixels (= design points), or nothing when the file is missing or not a PNG/JPEG.
    std::optional<Size> getSize(std::string_view fileName);
    /// The size a PNG or JPEG file's header gives (`data` from its first byte), read without decoding.
    static std::optional<Size> sizeFromHeader(const std::vector<std::uint8_t>& data);
    /// Gives `node` the size of the picture `fileName`; an empty name, or a
    /// file without a size, leaves the node as it is.
    void applySize(Node& node, std::string_view fileName);
    void clear() { sizes_.clear(); }

private:
    ImageSizeCache() = default;
    std::unordered_map<std::string, Size> sizes_;
};

} // namespace engine
