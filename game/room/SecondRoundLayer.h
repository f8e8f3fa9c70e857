#pragma once
// The notice shown when the hero starts his second lap: three pages, each an
// animation of "layer/SecondRoundLayer.csb" ("1", "2", "3"); a tap anywhere
// turns the page, and the layer leaves once the third page has played.
// Main thread only.

#include "engine/ui/Layout.h"
#include "engine/ui/ModalLayer.h"

class SecondRoundLayer : public engine::ModalLayer {
public:
    /// Autoreleased, showing page 1; null when the layer cannot be built.
    static SecondRoundLayer* create();
    std::string_view getTypeName() const override { return "SecondRoundLayer"; }

    /// Turns to the next page.
    void next();
    int getPage() const { return page_; }

private:
    SecondRoundLayer() = default;
    bool init() override;

    int page_ = 0;
    engine::Layout* catcher_ = nullptr;
};
