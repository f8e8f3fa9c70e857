#pragma once
// The largest pictures the renderer decodes. A picture's size is read from
// its header before anything is decoded, so a downloaded 16384 x 16384 PNG
// (1 MB on disk, 1 GiB of pixels) or a header that only claims 30000 x 30000
// costs nothing: it is refused with one log line naming the file.

#include <SDL.h>

#include <cstddef>
#include <string>

namespace engine {

struct PictureLimits {
    /// Pixels on either side; the largest texture every phone's GPU takes.
    int maxSide = 4096;
    /// Bytes of decoded pixels (4 a pixel); within the texture cache's default budget.
    std::size_t maxBytes = std::size_t{4096} * 4096 * 4;
};

/// Decodes the PNG or JPEG file at `fullPath` into a new surface (the
/// caller frees it) when its header keeps within `limits`. Null, with one log
/// line starting with `who` and naming the file, when the file cannot be
/// read, is no PNG or JPEG, or is larger than the limits.
SDL_Surface* loadPictureWithinLimits(const std::string& fullPath, const PictureLimits& limits, const std::string& who);

} // namespace engine
