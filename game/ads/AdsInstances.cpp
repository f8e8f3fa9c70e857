/*
 * Holds each singleton pointer in a function-local static, null at first, and returns it by
 * reference so that getInstance() and AdsTesting change the same slot.
 */
#include "game/ads/AdsInstances.h"

namespace ads_instances {

AdMobManager*& adMobManager() {
    static AdMobManager* instance = nullptr;
    return instance;
}

AdMobHelper*& adMobHelper() {
    static AdMobHelper* instance = nullptr;
    return instance;
}

ZumbraAdModule*& zumbraAdModule() {
    static ZumbraAdModule* instance = nullptr;
    return instance;
}

} // namespace ads_instances
