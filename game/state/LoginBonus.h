#pragma once
// One day of the login bonus, from "data/loginbonus.csv".

#include <string>

#include "game/state/Property.h"

class LoginBonus final {
public:
    /// Never filled from the file; stays 0.
    STATE_PROPERTY(int, Id, 0);
    STATE_PROPERTY(int, Day, 0);
    STATE_PROPERTY(std::string, ItemName, {});
    STATE_PROPERTY(std::string, Description, {});
    STATE_PROPERTY(std::string, ImgName, {});
    STATE_PROPERTY(std::string, FileName, {});
};
