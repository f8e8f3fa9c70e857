#pragma once
// The floating "+NP" label shown after every rewarded tap on a bubble. It
// picks its layout by the mood when it is built, lands at a random spot of
// the room's middle band, plays its animation once and removes itself.

#include "engine/base/Geometry.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Node.h"

class PointLabel : public engine::Node {
public:
    /// Autoreleased; null when the node cannot be initialised.
    static PointLabel* create();

    /// Shows "+<n>P": 1 during tutorial steps 1 to 7, 50 from step 8 on,
    /// `point` when no tutorial runs.
    void setPoint(int point);

protected:
    bool init() override;

private:
    PointLabel() = default;

    engine::Node* label_ = nullptr;
    engine::Timeline* timeline_ = nullptr;
    engine::Size visibleSize_;
};
