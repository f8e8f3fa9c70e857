#pragma once
// A full-screen node: the base of the game's screens and modal layers.
// Its content size is the visible size; anchor (0, 0) at the visible origin.

#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    /// Autoreleased; null when init() fails.
    static Layer* create();
    std::string_view getTypeName() const override { return "Layer"; }

protected:
    Layer() = default;
    bool init() override;
};

} // namespace engine
