// The popup the autoplay bot answers in the room: the one a tap reaches.

#include <gtest/gtest.h>

#include "desktop/autoplay/StageSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Node.h"
#include "engine/ui/ModalLayer.h"

namespace {

class Popup : public engine::ModalLayer {};

/// A new popup added to `parent` at `zOrder`, owned by it.
Popup* addPopup(engine::Node& parent, int zOrder) {
    auto* popup = new Popup();
    parent.addChild(popup, zOrder);
    popup->release();
    return popup;
}

} // namespace

TEST(TopPopupTest, ThePopupDrawnLastTakesTheTaps) {
    const engine::RefPtr<engine::Node> room(engine::Node::create());
    engine::Node* view = engine::Node::create();
    room->addChild(view);
    engine::AutoreleasePool::getInstance().drain();
    EXPECT_EQ(autoplay::topPopup(room.get()), nullptr);

    // The login bonus in the room's view; a review request over the whole room.
    Popup* bonus = addPopup(*view, 10000);
    EXPECT_EQ(autoplay::topPopup(room.get()), bonus);
    Popup* review = addPopup(*room, 10000);
    EXPECT_EQ(autoplay::topPopup(room.get()), review) << "the review request is drawn over the bonus";
    Popup* hidden = addPopup(*room, 20000);
    hidden->setVisible(false);
    EXPECT_EQ(autoplay::topPopup(room.get()), review) << "a hidden popup takes no tap";
    Popup* inner = addPopup(*review, 0);
    EXPECT_EQ(autoplay::topPopup(room.get()), inner) << "a popup opened from another is drawn over it";
}
