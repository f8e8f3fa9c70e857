#pragma once
// The room's choice of a free place for a new bubble.
//
// The free list is shuffled by a forward Fisher-Yates pass driven by a
// 32-bit Mersenne Twister that starts from its default seed 5489 on every
// call, drawing each index by rejection: k = i + 1, scaling = (2^32 - 1) / k,
// outputs v are drawn until v < k * scaling, and j = v / scaling. The same
// list (same numbers in the same order) therefore always gives the same
// order, which is what players see as "a bubble appears in the same place".

#include <vector>

namespace room {

/// `places` shuffled as described above.
std::vector<int> shufflePlaces(std::vector<int> places);

} // namespace room
