#pragma once
// Where the advertising singletons live: built once by their getInstance()
// and never destroyed in the game (host callbacks may arrive until the
// process ends); tests build them afresh through AdsTesting.

class AdMobManager;
class AdMobHelper;
class ZumbraAdModule;

namespace ads_instances {

AdMobManager*& adMobManager();
AdMobHelper*& adMobHelper();
ZumbraAdModule*& zumbraAdModule();

} // namespace ads_instances
