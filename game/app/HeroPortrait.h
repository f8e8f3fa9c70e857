#pragma once
// The face a popup shows: the personality the player is raising right now,
// beside the sign of what the popup offers (a play sign for voices, videos
// and chapters, a heart for the review request).

#include <string>

enum class PortraitSign { Play, Heart };

/// The current flow's portrait picture; the shared one when no flow is current.
std::string currentHeroPortrait(PortraitSign sign);
