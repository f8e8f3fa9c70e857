#pragma once
// One entry of the chapter list, from "data/stories.csv".

#include <string>

#include "game/state/Property.h"

class StoryList final {
public:
    STATE_PROPERTY(int, Id, 0);
    /// The chapter label.
    STATE_PROPERTY(std::string, No, {});
    STATE_PROPERTY(std::string, Title, {});
    /// Story script file name.
    STATE_PROPERTY(std::string, FileName, {});
};
