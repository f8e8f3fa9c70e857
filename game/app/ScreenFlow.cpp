/*
 * Holds the flow in use behind one process-wide pointer, which starts at a base object that only
 * logs.
 */
#include "game/app/ScreenFlow.h"

#include "engine/base/Log.h"

namespace {

ScreenFlow*& installed() {
    static ScreenFlow none;
    static ScreenFlow* flow = &none;
    return flow;
}

} // namespace

void ScreenFlow::unhandled(const std::string& call) {
    engine::logWarning("screen flow: " + call + " has no flow to take it; nothing happens");
}

ScreenFlow& screenFlow() { return *installed(); }

ScopedScreenFlow::ScopedScreenFlow(ScreenFlow& flow) : previous_(installed()) { installed() = &flow; }

// Scopes must end in reverse order, or a flow already gone could be put back.
ScopedScreenFlow::~ScopedScreenFlow() { installed() = previous_; }
