#pragma once
// The screen graph as Graphviz dot: screens as boxes, layers and popups as
// ellipses, each row an arrow labelled with its event (dashed for a way back
// to the scene below, dotted for an overlay).

#include <string>

namespace screen_graph {

std::string toDot();

} // namespace screen_graph
