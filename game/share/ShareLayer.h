#pragma once
// The share layer over the room: the screenshot the room took before
// opening it, and buttons to post it to Twitter or Facebook or to close.
// A post closes the layer (NativeLauncher); a cancel or failure keeps it.
//
// Layout "layer/SharePopupLayer.csb", root named "ShareLayer": "Bg" with
// "CloseBtn", "FbBtn", "TwBtn" and "SSPosition" (where the screenshot goes);
// animations "In" and "Out". The desktop's Escape closes it. Main thread only.

#include <string_view>

#include "engine/ui/ModalLayer.h"

class ShareLayer : public engine::ModalLayer {
public:
    /// Autoreleased; null when the layout cannot be loaded.
    static ShareLayer* create();
    std::string_view getTypeName() const override { return "ShareLayer"; }

    /// Plays "Out", then leaves its parent.
    void removeLayer();
    /// Saves the screenshot as "share.png", then posts it.
    void shareTwitter();
    void shareFB();

private:
    ShareLayer() = default;
    bool init();
    void addScreenshot();
    void wireButtons();
    /// Writes the screenshot, then hands its full path (empty when it could not be written) to `post`.
    void saveScreenshotThen(void (*post)(ShareLayer*, std::string));
};
