#pragma once
// What a player that drives the game frame by frame (the autoplay bot, the
// screen tour) builds its moves from: the desktop loop's fixed step of 60
// frames a second, waits counted in game time or, for other threads' work,
// in real time, and taps as the mouse makes them. The player says how one
// frame is stepped (and whether the game clock moves with it).

#include <functional>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

namespace desktop {

class SteppedPlay {
public:
    static constexpr int kFramesPerSecond = 60;

    virtual ~SteppedPlay() = default;

    /// Steps `frames` frames, the game clock moving one second every 60.
    virtual void step(int frames) = 0;
    void stepSeconds(double seconds);
    /// Steps until `done` holds, at most `seconds` of game time; returns whether it held.
    bool stepUntil(const std::function<bool()>& done, double seconds);
    /// Steps frames without moving the game clock until `done` holds, at most `wallSeconds` of
    /// real time: for work of other threads (a download, a written picture), whose pace must
    /// not change the game's time.
    bool waitOnWorkers(const std::function<bool()>& done, double wallSeconds);
    /// A touch began and ended at a point of the design area, as the mouse makes it.
    virtual void tapAt(engine::Vec2 point);
    /// A tap at the centre of a node; false when there is none.
    bool tap(const engine::Node* node);

protected:
    /// One frame that leaves the game clock where it is.
    virtual void stepFrameWithoutClock() = 0;
    /// The node the tap on its way to tapAt() aims at; null for a tap at a bare point.
    const engine::Node* getTapTarget() const { return tapTarget_; }

private:
    const engine::Node* tapTarget_ = nullptr;
};

} // namespace desktop
