#pragma once
// The root of a screen's node tree. The Director runs one scene at a time;
// its content size is the visible size of the design resolution.

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    /// An empty scene the size of the visible area, autoreleased.
    static Scene* create();
    std::string_view getTypeName() const override { return "Scene"; }
    /// True for transitions (TransitionFade), which stand in for the scene they bring in.
    virtual bool isTransition() const { return false; }

protected:
    Scene() = default;
    bool init() override;
};

} // namespace engine
