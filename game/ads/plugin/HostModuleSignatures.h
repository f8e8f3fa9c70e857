#pragma once
// JNI signatures of the maker's host module whose results are its own
// objects, so they name the class under the host package.

#include <string>

namespace host_module_signatures {

/// "(Ljava/lang/String;I)L<package>/ads/HostZumbraAdModule;"
std::string createZumbraAd();
/// "(Ljava/lang/String;Ljava/lang/String;FF)L<package>/ads/HostZumbraAdModule;"
std::string createAdView();

} // namespace host_module_signatures
