#pragma once
// How the autoplay bot answers a choice: always the first button, always the
// last, or a draw from a generator seeded by the player of the run, so the
// same seed takes the same route every time.

#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace autoplay {

class ChoicePolicy {
public:
    /// "first", "last" or "random:SEED" (SEED a decimal unsigned number); none for anything else.
    static std::optional<ChoicePolicy> parse(const std::string& text);

    /// The button (1 to `count`) to take; `count` is at least 1.
    int choose(int count);
    /// A seed for the game's own draws (conversation patterns), the same for the same policy.
    std::uint32_t getGameSeed() const { return seed_; }
    const std::string& getName() const { return name_; }

private:
    enum class Kind { First, Last, Random };
    ChoicePolicy(Kind kind, std::uint32_t seed, std::string name);

    Kind kind_;
    std::uint32_t seed_;
    std::string name_;
    std::mt19937 random_;
};

} // namespace autoplay
