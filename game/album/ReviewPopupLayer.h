#pragma once
// Asks the player for a store review. "Review" opens the review page and
// clears every review point for good, so the prompt never returns; "Later"
// closes it and keeps the points not yet reached. Either way the review
// flag is cleared. The room adds it when the flag is set.
//
// Layout "layer/ReviewPopup.csb", root named "PopupLayer", panel "Popup"
// with "OkBtn/Label" and "CloseBtn/Label_0".

#include "engine/ui/ModalLayer.h"

class ReviewPopupLayer : public engine::ModalLayer {
public:
    static ReviewPopupLayer* create() { return autoreleaseAfterInit(new ReviewPopupLayer()); }
    std::string_view getTypeName() const override { return "ReviewPopupLayer"; }

    /// The panel "Popup" under the layout root.
    engine::Node* getMainView() const;
    /// Opens the review page, clears the flag and every point, and goes at once.
    void review();
    /// Clears the flag, plays "Out" and goes.
    void removeLayer();

protected:
    ReviewPopupLayer() = default;
    bool init() override;
};
