/*
 * Turns a policy's text into button numbers counted from 1. Random draws advance random_, so a
 * repeated route needs the same seed and also the same sequence of choose calls with the same
 * counts.
 */
#include "desktop/autoplay/ChoicePolicy.h"

#include <charconv>

namespace autoplay {

std::optional<ChoicePolicy> ChoicePolicy::parse(const std::string& text) {
    if (text == "first") return ChoicePolicy(Kind::First, 1, text);
    if (text == "last") return ChoicePolicy(Kind::Last, 2, text);
    constexpr std::string_view prefix = "random:";
    if (text.rfind(prefix, 0) != 0) return std::nullopt;
    const char* begin = text.data() + prefix.size();
    const char* end = text.data() + text.size();
    std::uint32_t seed = 0;
    const auto [stop, error] = std::from_chars(begin, end, seed);
    // The whole rest must be one number that fits 32 bits: "random:7" passes, while "random:",
    // "random:-7", "random:7x" and "random:4294967296" are refused.
    if (begin == end || error != std::errc() || stop != end) return std::nullopt;
    return ChoicePolicy(Kind::Random, seed, text);
}

ChoicePolicy::ChoicePolicy(Kind kind, std::uint32_t seed, std::string name)
    : kind_(kind), seed_(seed), name_(std::move(name)), random_(seed) {}

int ChoicePolicy::choose(int count) {
    // A lone button returns before any draw, so it leaves the generator where it was.
    if (count <= 1) return 1;
    switch (kind_) {
    case Kind::First:
        return 1;
    case Kind::Last:
        return count;
    case Kind::Random:
        break;
    }
    std::uniform_int_distribution<int> pick(1, count);
    return pick(random_);
}

} // namespace autoplay
