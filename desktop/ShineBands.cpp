/*
 * Reads a JSON table of shine bands, keyed by picture, and answers lookups in it. load() fetches
 * the text and passes it to parse(), which checks each entry with readBand() before add() stores
 * it. parse() starts by emptying the table and empties it again on a bad entry, so of() never
 * serves half a file.
 */
#include "desktop/ShineBands.h"

#include <cmath>

#include "engine/json/JsonText.h"
#include "engine/platform/FileUtils.h"

namespace desktop::layout_audit {
namespace {

/// A band of four fractions, left of right and top of bottom; false when the value is not one.
bool readBand(const picojson::value& value, ShineBand& band) {
    if (!value.is<picojson::array>() || value.get<picojson::array>().size() != 4) return false;
    float edges[4];
    for (std::size_t index = 0; index < 4; ++index) {
        const picojson::value& edge = value.get<picojson::array>()[index];
        // The order check at the end would let an infinite edge through, so it is refused here.
        if (!edge.is<double>() || !std::isfinite(edge.get<double>())) return false;
        edges[index] = static_cast<float>(edge.get<double>());
    }
    band = {edges[0], edges[1], edges[2], edges[3]};
    // Strict comparisons refuse a band without area: [0.1, 0.2, 0.9, 0.2] fails because top equals
    // bottom.
    return band.left < band.right && band.top < band.bottom;
}

} // namespace

bool ShineBands::parse(std::string_view text, std::string& problem) {
    bands_.clear();
    picojson::value document;
    if (!engine::parseJsonText(text, document, problem)) return false;
    if (!document.is<picojson::object>()) {
        problem = "not an object of pictures";
        return false;
    }
    for (const auto& [picture, bands] : document.get<picojson::object>()) {
        if (!bands.is<picojson::array>()) {
            problem = picture + ": not a list of bands";
            bands_.clear();
            return false;
        }
        // An empty list is valid but adds no entry, so of() treats that picture like an unknown
        // one.
        for (const picojson::value& value : bands.get<picojson::array>()) {
            ShineBand band;
            if (!readBand(value, band)) {
                problem = picture + ": a band is not [left, top, right, bottom] fractions";
                bands_.clear();
                return false;
            }
            add(picture, band);
        }
    }
    return true;
}

bool ShineBands::load(std::string& problem) {
    const engine::FileUtils& files = engine::FileUtils::getInstance();
    if (!files.isFileExist(kFile)) {
        problem = std::string(kFile) + " is not in the content (tools/content/build.sh writes it)";
        return false;
    }
    if (parse(files.getStringFromFile(kFile), problem)) return true;
    // Puts the file name before parse()'s reason, as in "shine_bands.json: not an object of
    // pictures".
    problem = std::string(kFile) + ": " + problem;
    return false;
}

const std::vector<ShineBand>& ShineBands::of(std::string_view picture) const {
    // Static, because the returned reference must outlive the call.
    static const std::vector<ShineBand> none;
    const auto found = bands_.find(picture);
    return found == bands_.end() ? none : found->second;
}

} // namespace desktop::layout_audit
