#include "game/flow/ScreenGraphDot.h"

#include <cstdio>
#include <set>

#include "game/flow/ScreenGraph.h"

namespace screen_graph {

namespace {

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string_view arrowStyle(Move move) {
    switch (move) {
    case Move::Pop:
        return "dashed";
    case Move::Overlay:
        return "dotted";
    case Move::Replace:
    case Move::Push:
    case Move::Reset:
        break;
    }
    return "solid";
}

std::string_view moveName(Move move) {
    switch (move) {
    case Move::Replace:
        return "replace";
    case Move::Push:
        return "push";
    case Move::Pop:
        return "back";
    case Move::Reset:
        return "reset";
    case Move::Overlay:
        return "over";
    }
    return "?";
}

} // namespace

std::string toDot() {
    std::string dot = "digraph screens {\n    node [shape=box];\n";
    // Layers and popups drawn as ellipses, each named once however many rows open it.
    std::set<Screen> overlays;
    for (const Transition& row : kTransitions) {
        if (row.move == Move::Overlay && overlays.insert(row.to).second)
            dot += "    " + quoted(screenName(row.to)) + " [shape=ellipse];\n";
    }
    for (const Transition& row : kTransitions) {
        // A push on the event Tap with a 0.5 s fade is labelled "Tap\n(push, fade 0.5 s)"; without
        // a fade the brackets hold the move alone.
        std::string label = std::string(row.event) + "\\n(" + std::string(moveName(row.move));
        if (row.fadeSeconds > 0.0f) {
            char fade[32];
            std::snprintf(fade, sizeof fade, ", fade %.1f s", static_cast<double>(row.fadeSeconds));
            label += fade;
        }
        label += ")";
        dot += "    " + quoted(screenName(row.from)) + " -> " + quoted(screenName(row.to)) +
               " [label=" + quoted(label) + ", style=" + std::string(arrowStyle(row.move)) + "];\n";
    }
    return dot + "}\n";
}

} // namespace screen_graph
