/*
 * Deletes each singleton and nulls its slot, without which getInstance() would return a dangling
 * pointer. Deleting a slot that is still null does nothing.
 */
#include "game/ads/AdsTesting.h"

#include "game/ads/AdMobHelper.h"
#include "game/ads/AdMobManager.h"
#include "game/ads/AdsInstances.h"
#include "game/ads/ZumbraAdModule.h"

void AdsTesting::resetAll() {
    delete ads_instances::zumbraAdModule();
    ads_instances::zumbraAdModule() = nullptr;
    delete ads_instances::adMobHelper();
    ads_instances::adMobHelper() = nullptr;
    delete ads_instances::adMobManager();
    ads_instances::adMobManager() = nullptr;
}
