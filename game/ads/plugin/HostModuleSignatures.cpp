/*
 * Builds the JNI signatures by appending to a fixed parameter list a return type spelled from the
 * host package path and the host class name.
 */
#include "game/ads/plugin/HostModuleSignatures.h"

#include "game/app/HostClasses.h"

namespace host_module_signatures {
namespace {

std::string moduleType() {
    return "L" + std::string(POMELINE_ADS_HOST_PACKAGE_PATH) + "/" + std::string(host_class::kHostZumbraAdModule) + ";";
}

} // namespace

std::string createZumbraAd() { return "(Ljava/lang/String;I)" + moduleType(); }
std::string createAdView() { return "(Ljava/lang/String;Ljava/lang/String;FF)" + moduleType(); }

} // namespace host_module_signatures
