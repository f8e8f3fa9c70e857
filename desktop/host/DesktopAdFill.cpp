/*
 * Turns the ad fill text into two sets, one of network and size pairs and one of video networks,
 * which fills() and hasVideo() look up. parse() cuts the text at commas, parseSizes() cuts an
 * entry's sizes at plus signs, and a single bad entry rejects the whole text.
 */
#include "desktop/host/DesktopAdFill.h"

#include <array>

namespace desktop {
namespace {

constexpr std::array<std::string_view, 4> kNetworks = {"admob", "facebook", "applovin", "nend"};
constexpr std::array<std::string_view, 3> kVideos = {"video-admob", "video-applovin", "video-unity"};

template <class List> bool contains(const List& list, std::string_view name) {
    for (std::string_view entry : list)
        if (entry == name) return true;
    return false;
}

std::optional<std::set<int>> parseSizes(std::string_view text) {
    std::set<int> sizes;
    if (text.empty()) return std::set<int>{0, 1, 2, 3};
    // The bound includes the end of the text so that an empty last piece is seen: "0+" leaves from
    // at 2, equal to the size, and the empty piece is rejected.
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t plus = std::min(text.find('+', from), text.size());
        const std::string_view one = text.substr(from, plus - from);
        if (one.size() != 1 || one[0] < '0' || one[0] > '3') return std::nullopt;
        sizes.insert(one[0] - '0');
        from = plus + 1;
    }
    return sizes;
}

} // namespace

// The result is dereferenced unchecked, so this literal must stay a valid list. It yields admob at
// sizes 0 to 3, applovin at 3 and one video network.
DesktopAdFill DesktopAdFill::defaults() { return *parse("admob,applovin:3,video-admob"); }

std::optional<DesktopAdFill> DesktopAdFill::parse(std::string_view text, std::string* error) {
    DesktopAdFill fill;
    if (text == "none") return fill;
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        const std::string_view entry = text.substr(from, comma - from);
        from = comma + 1;
        const std::size_t colon = entry.find(':');
        const std::string_view network = entry.substr(0, colon);
        // Video networks take no sizes: "video-admob:2" falls through to the check below and is
        // refused there.
        if (contains(kVideos, network) && colon == std::string_view::npos) {
            fill.videos_.emplace(network);
            continue;
        }
        const auto sizes = parseSizes(colon == std::string_view::npos ? std::string_view() : entry.substr(colon + 1));
        if (!contains(kNetworks, network) || !sizes) {
            if (error) *error = "--ad-fill: '" + std::string(entry) + "' is not NETWORK[:SIZES] or a video network";
            return std::nullopt;
        }
        for (int size : *sizes)
            fill.filled_.emplace(std::string(network), size);
    }
    return fill;
}

bool DesktopAdFill::fills(std::string_view network, int size) const {
    return filled_.count(std::make_pair(std::string(network), size)) > 0;
}

bool DesktopAdFill::hasVideo(std::string_view videoNetwork) const { return videos_.count(videoNetwork) > 0; }

} // namespace desktop
