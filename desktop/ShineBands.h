#pragma once
// Where the button pictures draw their shine, the light band across a pill's
// top that no caption may cross. The content pipeline writes the bands from
// the pictures' own sources (their shapes of class "shine") to one file of
// the installed content, keyed by the name a layout loads the picture by:
//
//     { "images/popup/btn_ok.png": [[0.1154, 0.1087, 0.8808, 0.3587]], ... }
//
// Each band is [left, top, right, bottom] in fractions of the picture's width
// and height from its top-left corner, so it follows the picture however a
// node stretches it.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace desktop::layout_audit {

struct ShineBand {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

class ShineBands {
public:
    /// The pipeline's file in the installed content.
    static constexpr std::string_view kFile = "shine_bands.json";

    /// The bands in `text`; false with `problem` set (and no bands kept) when it is not such a file.
    bool parse(std::string_view text, std::string& problem);
    /// `kFile` through the resource search paths; false with `problem` set when it is missing or bad.
    bool load(std::string& problem);

    void add(std::string picture, ShineBand band) { bands_[std::move(picture)].push_back(band); }
    /// The bands of `picture`; empty when it has none.
    const std::vector<ShineBand>& of(std::string_view picture) const;

private:
    std::map<std::string, std::vector<ShineBand>, std::less<>> bands_;
};

} // namespace desktop::layout_audit
