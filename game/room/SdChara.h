#pragma once
// The small figure of the hero standing in the room: "stay" loops, a bubble
// flying away makes him "happy" once (not during a fever), and a fever makes
// him "boost" until it ends. The figure is the current flow's Sd layout under
// "node/sd/". It takes touches on its area without reacting to them.

#include "engine/layout/Timeline.h"
#include "engine/ui/Layout.h"
#include "game/state/Property.h"

class SdChara : public engine::Layout {
public:
    /// Autoreleased; null if the widget cannot be initialised.
    static SdChara* create();

    void jump();
    void fever();
    void stay();

    engine::Node* getFigure() const { return figure_; }
    engine::Timeline* getTimeline() const { return timeline_; }

    /// True while a fever runs.
    STATE_PROPERTY(bool, FeverFlg, false);

protected:
    bool init() override;

private:
    SdChara() = default;

    engine::Node* figure_ = nullptr;
    engine::Timeline* timeline_ = nullptr;
};
