#pragma once
// One parsed line of a story or talk script, before it becomes a Story or a Talk.

#include <string>

#include "game/state/Property.h"

class Csv final {
public:
    /// Line number within the script; the cursor value that selects the line.
    STATE_PROPERTY(int, Id, 0);
    /// Conversation pattern of the line (talk scripts only).
    STATE_PROPERTY(int, Pattern, 0);
    /// Speaker name, or a control word of the script player.
    STATE_PROPERTY(std::string, Name, {});
    /// The text shown, line breaks already converted.
    STATE_PROPERTY(std::string, Description, {});
    /// Id of the next line when greater than 0; 0 means the line with the next id.
    STATE_PROPERTY(int, Jump, 0);
    /// Mood change when this line is chosen as an answer (talk scripts).
    STATE_PROPERTY(int, Love, 0);
    STATE_PROPERTY(std::string, Chara, {});
    STATE_PROPERTY(std::string, Background, {});
    /// Flow the hero becomes after this chapter, when not 0 (story scripts).
    STATE_PROPERTY(int, NextFlow, 0);
    STATE_PROPERTY(std::string, NextChara, {});
    STATE_PROPERTY(std::string, Bgm, {});
    STATE_PROPERTY(std::string, Se, {});
    STATE_PROPERTY(std::string, Still, {});
    STATE_PROPERTY(std::string, Voice, {});
};
