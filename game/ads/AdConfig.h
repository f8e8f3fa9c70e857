#pragma once
// One row of the ad table: the four networks' objects for one ad size, and
// whether that size has loaded (set once by any network, never cleared) and
// is wanted on screen.

#include "game/ads/AdNetworks.h"

struct AdConfig {
    AdMob adMob;
    Facebook facebook;
    AppLovin appLovin;
    Nend nend;
    int loaded = 0;
    int visible = 0;
};
