#pragma once
// The common two-button popup that screens lay over themselves: the small
// hero, a message, a negative button that closes it and a positive button
// that its variants give an action (MoviePopupLayer, StoryPopupLayer,
// VoicePopupLayer). Modal: taps beside the panel never reach the screen
// below. "In" plays when it appears; removeLayer() plays "Out" and removes
// it. The positive button works once: its touch is disabled as its action
// starts, so a second tap cannot run the action again.
//
// Layout "layer/CommonPopupLayer.csb", root named "PopupLayer", panel "Bg"
// with "DescriptionLabel", "NegativeBtn/NegativeBtnLabel",
// "PositiveBtn/PositiveBtnLabel", "chara" and "linecover". Main thread only.

#include <functional>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/ModalLayer.h"

class CommonPopupLayer : public engine::ModalLayer {
public:
    static CommonPopupLayer* create() { return autoreleaseAfterInit(new CommonPopupLayer()); }
    std::string_view getTypeName() const override { return "CommonPopupLayer"; }

    /// The panel "Bg" under the layout root.
    engine::Node* getMainView() const;
    void setDescription(std::string text);
    void setNegativeText(std::string text);
    void setPositiveText(std::string text);
    /// The current personality smiling, beside a play sign (what every variant shows from the start).
    void setSdSmile();
    /// Hides the "linecover" strip of the panel.
    void setLine();
    /// Plays "Out" and removes the popup on its last frame.
    void removeLayer() { dismiss(); }

    engine::Button* getPositiveButton() const;
    engine::Button* getNegativeButton() const;

protected:
    CommonPopupLayer() = default;
    bool init() override;
    /// Gives the positive button `action`; the button's touch is disabled before the action runs.
    void setPositiveAction(std::function<void()> action);
};
