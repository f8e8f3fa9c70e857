#pragma once
// Asks whether to replay a chapter already seen; "Yes" pushes the special
// scene in replay mode over the album and the popup goes a second later,
// under the fade. The album builds it with the chapter's script file.

#include <string>

#include "game/album/CommonPopupLayer.h"

class StoryPopupLayer : public CommonPopupLayer {
public:
    /// Autoreleased; null when the layer cannot be initialised.
    static StoryPopupLayer* create(const std::string& fileName);
    std::string_view getTypeName() const override { return "StoryPopupLayer"; }

protected:
    StoryPopupLayer() = default;
    virtual bool initWithFile(const std::string& fileName);
};
