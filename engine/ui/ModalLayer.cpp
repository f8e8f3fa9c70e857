#include "engine/ui/ModalLayer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Widget.h"

namespace engine {

namespace {
constexpr std::string_view kIn = "In";
constexpr std::string_view kOut = "Out";
// Below everything the layout adds, so the layout's widgets are hit first.
constexpr int kShieldZOrder = -1000000;

/// Every modal layer constructed and not yet destroyed, in no order. Never destroyed itself: layers
/// held by singletons go at exit, after the function statics made later.
std::vector<ModalLayer*>& liveLayers() {
    static auto* layers = new std::vector<ModalLayer*>();
    return *layers;
}

/// The child indexes leading from `root` down to `node`, outermost first;
/// none when `node` is not in `root`'s tree. Comparing two such paths
/// compares the nodes' depth-first order.
std::optional<std::vector<std::size_t>> pathFrom(const Node* root, const Node* node) {
    std::vector<std::size_t> path;
    for (; node != root; node = node->getParent()) {
        const Node* parent = node->getParent();
        if (!parent) return std::nullopt;
        const auto& siblings = parent->getChildren();
        path.push_back(static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), node) - siblings.begin()));
    }
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

ModalLayer::ModalLayer() { liveLayers().push_back(this); }

ModalLayer::~ModalLayer() { std::erase(liveLayers(), this); }

ModalLayer* ModalLayer::findFirstIn(const Node* root) {
    ModalLayer* first = nullptr;
    std::vector<std::size_t> firstPath;
    for (ModalLayer* layer : liveLayers()) {
        std::optional<std::vector<std::size_t>> path = pathFrom(root, layer);
        if (!path || (first && *path >= firstPath)) continue;
        first = layer;
        firstPath = std::move(*path);
    }
    return first;
}

bool ModalLayer::initWithLayout(std::string_view layoutName, std::string_view rootName) {
    if (!Layer::init()) return false;

    shield_ = Widget::create();
    if (!shield_) return false;
    shield_->setAnchorPoint(Vec2{0, 0});
    shield_->setPosition(Vec2{0, 0});
    shield_->setContentSize(getContentSize());
    shield_->setTouchEnabled(true);
    shield_->setSwallowTouches(true);
    addChild(shield_, kShieldZOrder, "ModalShield");

    mainView_ = LayoutLoader::createNode(layoutName);
    mainView_->setName(std::string(rootName));
    addChild(mainView_);

    timeline_.reset(LayoutLoader::createTimeline(layoutName));
    runAction(timeline_.get());
    if (timeline_->isAnimationInfoExists(kIn)) timeline_->play(kIn, false);
    return true;
}

void ModalLayer::setShieldEnabled(bool enabled) {
    if (shield_) shield_->setTouchEnabled(enabled);
}

void ModalLayer::dismiss() {
    if (dismissing_) return;
    // Never reset, so a dismissed layer cannot be dismissed a second time and onDismissed() runs
    // once.
    dismissing_ = true;
    if (!timeline_ || !timeline_->isAnimationInfoExists(kOut)) {
        finishDismiss();
        return;
    }
    // The name check lets only Out's last frame remove the layer, not that of another animation
    // played meanwhile.
    timeline_->setLastFrameCallback([this] {
        if (timeline_->getCurrentAnimationName() == kOut) finishDismiss();
    });
    timeline_->play(kOut, false);
}

void ModalLayer::finishDismiss() {
    // Leaving the parent can drop the last other reference; this one keeps the layer alive until
    // the function returns.
    RefPtr<ModalLayer> keepAlive(this);
    if (timeline_) timeline_->clearLastFrameCallback();
    onDismissed();
    removeFromParent(true);
}

} // namespace engine
