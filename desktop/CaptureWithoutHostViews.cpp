/*
 * Hides the stage child of `root` during the capture and shows it again even on failure; a missing
 * or already hidden one is left alone.
 */
#include "desktop/CaptureWithoutHostViews.h"

#include "desktop/host/DesktopAds.h"

namespace desktop {

bool CaptureWithoutHostViews::renderNode(engine::Node& root, engine::RgbaImage& target) {
    engine::Node* stage = root.getChildByName(DesktopAds::kStageName);
    const bool shown = stage && stage->isVisible();
    if (shown) stage->setVisible(false);
    const bool rendered = capture_.renderNode(root, target);
    if (shown) stage->setVisible(true);
    return rendered;
}

} // namespace desktop
