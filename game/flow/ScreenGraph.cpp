/*
 * Proves while compiling that a step can serve as an index into the transition table, and gives
 * each screen its readable name.
 */
#include "game/flow/ScreenGraph.h"

namespace screen_graph {

namespace {

// transition() indexes without searching, so a misplaced row would give a move another's fade and
// kind. RoomToTalk has value 4 and must be the fifth row.
constexpr bool rowsInStepOrder() {
    for (std::size_t i = 0; i < kTransitions.size(); ++i)
        if (static_cast<std::size_t>(kTransitions[i].step) != i) return false;
    return true;
}
// A new step therefore needs its row at the same position in the table.
static_assert(rowsInStepOrder(), "each row of the screen graph stands at the place of its step");

} // namespace

std::string_view screenName(Screen screen) {
    switch (screen) {
    case Screen::Download:
        return "download";
    case Screen::Room:
        return "room";
    case Screen::Chapter:
        return "chapter";
    case Screen::Talk:
        return "talk";
    case Screen::VideoOffer:
        return "video offer";
    case Screen::Special:
        return "special";
    case Screen::Album:
        return "album";
    case Screen::Settings:
        return "settings";
    case Screen::ShareLayer:
        return "share layer";
    case Screen::VideoPopup:
        return "video popup";
    case Screen::TutorialLayer:
        return "tutorial layer";
    case Screen::ReviewPopup:
        return "review popup";
    case Screen::SecondRoundLayer:
        return "second lap's notice";
    case Screen::MovieFinishPopup:
        return "video's thanks";
    }
    // Reached only by a value outside the enumeration, since every screen has its case above.
    return "?";
}

} // namespace screen_graph
