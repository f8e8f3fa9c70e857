/*
 * A plain record of one album character, whose properties are declared with their defaults, so a
 * new entry has id 0 and empty texts.
 */
#pragma once
// One album entry, from "data/characters.csv".

#include <string>

#include "game/state/Property.h"

class Character final {
public:
    // DataManager keys its special voice and scene histories by this id, so renumbering characters
    // would attach them to the wrong entry.
    STATE_PROPERTY(int, Id, 0);
    STATE_PROPERTY(std::string, Name, {});
    STATE_PROPERTY(std::string, SdName, {});
    STATE_PROPERTY(std::string, CharaName, {});
    STATE_PROPERTY(std::string, Thumbnail, {});
    STATE_PROPERTY(std::string, Text1, {});
    STATE_PROPERTY(std::string, Text2, {});
    STATE_PROPERTY(std::string, Text3, {});
    /// Never filled from the file; stays empty.
    STATE_PROPERTY(std::string, Text4, {});
    STATE_PROPERTY(std::string, SpecialVoice, {});
    STATE_PROPERTY(std::string, SpecialScene, {});
    STATE_PROPERTY(std::string, NormalVoice, {});
    STATE_PROPERTY(std::string, Still, {});
    STATE_PROPERTY(std::string, IconName, {});
};
