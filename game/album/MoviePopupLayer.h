#pragma once
// Offers a rewarded video: "Watch" starts it and the popup goes at once
// (no "Out"), "Cancel" closes it. The room shows it from its video button.

#include "game/album/CommonPopupLayer.h"

class MoviePopupLayer : public CommonPopupLayer {
public:
    static MoviePopupLayer* create() { return autoreleaseAfterInit(new MoviePopupLayer()); }
    std::string_view getTypeName() const override { return "MoviePopupLayer"; }

protected:
    MoviePopupLayer() = default;
    bool init() override;
};
