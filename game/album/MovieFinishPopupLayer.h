#pragma once
// Thanks the player after a rewarded video (the conversations are refilled);
// its one button closes it with "Out". The room adds it after the video.
//
// Layout "layer/MoviePopupLayer.csb", root named "PopupLayer", panel "Bg"
// with "PositiveBtn", "DescriptionLabel" and "DescriptionLabel_0".

#include "engine/ui/ModalLayer.h"

class MovieFinishPopupLayer : public engine::ModalLayer {
public:
    static MovieFinishPopupLayer* create() { return autoreleaseAfterInit(new MovieFinishPopupLayer()); }
    std::string_view getTypeName() const override { return "MovieFinishPopupLayer"; }

    void removeLayer() { dismiss(); }

protected:
    MovieFinishPopupLayer() = default;
    bool init() override;
};
