#pragma once
// Reading a script's choice lines: a name containing "select" marks one,
// "select:<n>" announces n choices (the line itself and the n - 1 after it).

#include <string>

/// Whether a line's name marks a choice line.
bool isChoiceName(const std::string& name);
/// The number of choices the name announces; a name without a usable count
/// (a content mistake) gives 1, so the line still offers itself as a choice.
int choiceCount(const std::string& name);
/// Where the cursor goes when a choice is taken: the jump when it names a
/// line (1 or more) or ends the script (negative); a choice without a jump
/// goes on with the line after it.
int choiceTarget(int lineId, int jump);
