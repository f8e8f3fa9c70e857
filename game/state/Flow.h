#pragma once
// One personality of the hero (a stage of his remodelling), from "data/flow.csv".

#include <string>

#include "game/state/Property.h"

class Flow final {
public:
    /// Key of DataManager::flows; CurrentFlow and NextFlow hold such ids.
    STATE_PROPERTY(int, Id, 0);
    /// Story chapter file name under "data/story/".
    STATE_PROPERTY(std::string, Story, {});
    /// Talk script file name under "data/talk/".
    STATE_PROPERTY(std::string, Talk, {});
    /// Script file name under "data/movie/".
    STATE_PROPERTY(std::string, MoviePath, {});
    /// Layout name of the hero's small figure in the room.
    STATE_PROPERTY(std::string, Sd, {});
    /// Item group (key of DataManager::items) the room draws from.
    STATE_PROPERTY(int, Boyaki, 0);
    /// Cumulative experience at which this flow is complete.
    STATE_PROPERTY(int, Maxexp, 0);
    /// Id of the preceding flow; its Maxexp starts this flow's experience bar.
    STATE_PROPERTY(int, Before, 0);
    STATE_PROPERTY(std::string, RoomBg, {});
    /// The hero's name in the main header.
    STATE_PROPERTY(std::string, CharaName, {});
    /// Album character this flow belongs to.
    STATE_PROPERTY(int, CharaId, 0);
    /// Voice file for the "Fever" channel.
    STATE_PROPERTY(std::string, FeverVoice, {});
    /// Index of the personality's share text, as decimal text.
    STATE_PROPERTY(std::string, FeverText, {});
    /// Base name of the header icon pictures.
    STATE_PROPERTY(std::string, IconName, {});
};
