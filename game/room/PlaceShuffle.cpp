#include "game/room/PlaceShuffle.h"

#include <cstdint>
#include <random>
#include <utility>

namespace room {

namespace {

/// A uniform index in 0..i by rejection, exactly as the room has always drawn it.
std::size_t drawIndex(std::mt19937& twister, std::size_t i) {
    const std::uint32_t k = static_cast<std::uint32_t>(i + 1);
    const std::uint32_t scaling = UINT32_MAX / k;
    const std::uint64_t limit = static_cast<std::uint64_t>(k) * scaling;
    std::uint32_t v = 0;
    do {
        v = static_cast<std::uint32_t>(twister());
    } while (v >= limit);
    return v / scaling;
}

} // namespace

std::vector<int> shufflePlaces(std::vector<int> places) {
    std::mt19937 twister; // default seed 5489
    for (std::size_t i = 1; i < places.size(); ++i)
        std::swap(places[i], places[drawIndex(twister, i)]);
    return places;
}

} // namespace room
