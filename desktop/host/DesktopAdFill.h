#pragma once
// Which simulated ad networks fill which sizes on the desktop, from
// --ad-fill: a comma-separated list of NETWORK or NETWORK:SIZES, where
// NETWORK is admob, facebook, applovin, nend (banners 0 and 1, interstitial
// 2, native 3; SIZES like "0" or "0+2", none = every size) or a video network
// video-admob, video-applovin, video-unity; "none" fills nothing. Default:
// "admob,applovin:3,video-admob" (the first network of every size fills).

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace desktop {

class DesktopAdFill {
public:
    /// Nothing, with `error` set, when the text is not such a list.
    static std::optional<DesktopAdFill> parse(std::string_view text, std::string* error = nullptr);
    static DesktopAdFill defaults();

    bool fills(std::string_view network, int size) const;
    bool hasVideo(std::string_view videoNetwork) const;

private:
    std::set<std::pair<std::string, int>, std::less<>> filled_;
    std::set<std::string, std::less<>> videos_;
};

} // namespace desktop
