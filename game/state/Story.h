#pragma once
// One line of a story script (chapters, special scenes, movie scripts).

#include <string>
#include <vector>

#include "game/state/Property.h"

class Story final {
public:
    STATE_PROPERTY(int, Id, 0);
    STATE_PROPERTY(std::string, Name, {});
    /// Always exactly one element: the line's description.
    STATE_LIST_PROPERTY(std::vector<std::string>, Descriptions, {});
    STATE_PROPERTY(int, Jump, 0);
    STATE_PROPERTY(std::string, Chara, {});
    STATE_PROPERTY(std::string, Background, {});
    STATE_PROPERTY(std::string, Bgm, {});
    STATE_PROPERTY(std::string, Voice, {});
    /// Flow the hero becomes after this chapter, when not 0.
    STATE_PROPERTY(int, NextFlow, 0);
    STATE_PROPERTY(std::string, NextChara, {});
    STATE_PROPERTY(std::string, Still, {});
};
