// Linked into a test program, the game's own screen flow is installed for
// every case of it, as the game's launch installs it; a case that watches
// the screens' calls installs its own over it (ScopedScreenFlow).

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "game/app/ScreenFlow.h"
#include "game/flow/GameFlow.h"

namespace {

class GameFlowEnvironment : public ::testing::Environment {
public:
    void SetUp() override { installed_.emplace(flow_); }
    void TearDown() override { installed_.reset(); }

private:
    GameFlow flow_;
    std::optional<ScopedScreenFlow> installed_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new GameFlowEnvironment);

} // namespace
