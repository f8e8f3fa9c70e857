#pragma once
// What a layout must carry for the code that loads it: node paths from its
// root and timeline animations. Screens list theirs in
// game/<subsystem>/layout_contracts.json; the families of layouts named by
// the tables and scripts (figures, small figures, stills) are fixed here.

#include <string>
#include <vector>

namespace content_check {

struct LayoutContract {
    std::vector<std::string> nodes;
    std::vector<std::string> animations;
};

/// A figure of the script scenes: "body" and "head" and a blink per expression.
inline const LayoutContract kFigureContract{{"body", "head"},
                                            {"anger", "normal", "surprise", "question", "shy", "sad", "stay"}};
/// The hero's small figure in the room.
inline const LayoutContract kSmallFigureContract{{}, {"stay", "happy", "boost"}};
/// The figure an album character popup shows.
inline const LayoutContract kAlbumFigureContract{{}, {"stay"}};
/// A still: only that it exists.
inline const LayoutContract kStillContract{{}, {}};

} // namespace content_check
