#pragma once
// The character popup over the album: the personality's figure, name and
// three description texts, its still (when unlocked), its normal voices in
// turn, its special voice and special scene (each unlocked by sharing a
// prepared text of that kind; the unlock is kept at once), and its icon.
//
// Layout "layer/CharaPopupLayer.csb", root named "AlbumPopupLayer", panel
// "Bg" with "DescriptionTitle/DescriptionTitle1..3", "CharaContainer",
// "ItemNameLabel", "DescriptionText/DescriptionText1..3" and the buttons
// "CloseBtn", "StillBtn", "VoiceBtn", "SpVoiceBtn", "SpSceneBtn",
// "IconDlBtn". Main thread only.

#include <string>

#include "engine/ui/Button.h"
#include "game/album/AlbumPopupLayer.h"

class CharaPopupLayer : public AlbumPopupLayer {
public:
    /// Autoreleased; null for no character or when the layer cannot be initialised.
    static CharaPopupLayer* create(const Character* character);
    std::string_view getTypeName() const override { return "CharaPopupLayer"; }

    /// Hands the share text of `kind` ("VOICE", "SCENE") for character `id` to sharing.
    void tweet(std::string kind, int id);
    /// Plays "Out" and removes the popup on its last frame.
    void removeLayer() { dismiss(); }

protected:
    CharaPopupLayer() = default;
    virtual bool initWithCharacter(const Character& character);

private:
    /// "CloseBtn": the popup goes and the self ad shows again.
    void close();
    void showTexts(const Character& character);
    void addFigure(const Character& character);
    void wireStill(const Character& character);
    void wireSpecialVoice(const Character& character);
    void wireSpecialScene(const Character& character);
    void unlockSpecialVoice(const Character& character);
    void unlockSpecialScene(const Character& character);
    engine::Button* button(std::string_view name) const;
};
