#pragma once
// One line of a talk script. Reference counted: scenes may keep a line alive
// after the next loadTalk replaces the script.

#include <string>

#include "engine/base/Ref.h"
#include "game/state/Property.h"

class Talk : public engine::Ref {
public:
    /// A new line owned by the returned pointer alone.
    static engine::RefPtr<Talk> make();
    ~Talk() override = default;

    STATE_PROPERTY(int, Id, 0);
    STATE_PROPERTY(std::string, Name, {});
    STATE_PROPERTY(std::string, Description, {});
    STATE_PROPERTY(int, Jump, 0);
    /// Mood change when this line is chosen as an answer.
    STATE_PROPERTY(int, Love, 0);
    STATE_PROPERTY(std::string, Chara, {});
    STATE_PROPERTY(std::string, Background, {});
    STATE_PROPERTY(std::string, Bgm, {});
    STATE_PROPERTY(std::string, Se, {});
    STATE_PROPERTY(std::string, Voice, {});

protected:
    Talk() = default;
};
