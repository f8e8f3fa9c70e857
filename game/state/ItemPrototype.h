#pragma once
// The master data of one room item (a grumble), from "data/items.csv". The
// room copies a prototype into its Item widget when it creates a bubble;
// prototypes themselves are never shown.

#include <string>

#include "game/state/Property.h"

class ItemPrototype final {
public:
    /// The grumble's text, exactly as read.
    STATE_PROPERTY(std::string, Boyaki, {});
    /// Experience one tap gives.
    STATE_PROPERTY(int, Exp, 0);
};
