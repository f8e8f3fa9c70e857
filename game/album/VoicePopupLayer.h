#pragma once
// Asks whether to play a voice (the album's free-talk cell); "Yes" plays it
// on the voice channel (nothing when the player switched voices off) and
// the popup closes.

#include <string>

#include "game/album/CommonPopupLayer.h"

class VoicePopupLayer : public CommonPopupLayer {
public:
    /// Autoreleased; null when the layer cannot be initialised.
    static VoicePopupLayer* create(const std::string& voiceName);
    std::string_view getTypeName() const override { return "VoicePopupLayer"; }

protected:
    VoicePopupLayer() = default;
    virtual bool initWithVoice(const std::string& voiceName);
};
