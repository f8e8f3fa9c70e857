#pragma once
// The short scene before a rewarded-video offer: when a conversation ends
// with no talk count left and a video to offer, the hero says a few lines
// of his personality's movie script ("data/movie/" + the current flow's
// MoviePath) and then MovieRecommendPopup asks whether to watch a video.
// Both answers go back to a new room; accepting marks the room to start the
// video when it is built.
//
// Layout "scene/MovieRecommendScene.csb", main view "MovieScene" (see
// PresentationKit.h; no stills, no skip button), with "MoodBg/MoodNode/MoodLabel"
// and "TalkCountLabel". Desktop keys: Space/Return tap. Main thread only.

#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "engine/ui/ModalLayer.h"
#include "game/script/PresentationKit.h"
#include "game/state/Story.h"

/// The offer at the end of the movie scene, on the common popup layout
/// ("layer/CommonPopupLayer.csb", main view "PopupLayer/Bg").
class MovieRecommendPopup : public engine::ModalLayer {
public:
    static MovieRecommendPopup* create();
    std::string_view getTypeName() const override { return "MovieRecommendPopup"; }
    /// "Bg" under "PopupLayer".
    engine::Node* getPanel() const;
    /// What "NegativeBtn" does (also Escape on the desktop): back to a new room.
    void decline();
    /// What "PositiveBtn" does: back to a new room that starts the video.
    void accept();

private:
    MovieRecommendPopup() = default;
    bool init() override;
    void leave();

    bool answered_ = false;
};

class MovieRecommendScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    static MovieRecommendScene* create();
    std::string_view getTypeName() const override { return "MovieRecommendScene"; }

    /// Shows the line at the cursor, or ends with the popup.
    void goNext();
    /// The touch area's listener; acts when a touch ends.
    void touchNext(engine::Widget* sender, engine::TouchEventType type);

    engine::Node* getMainView() const { return kit_.getMainView(); }
    void bgControl(Story* line);
    void characterControl(Story* line);
    static std::string mabatakiLabel(const std::string& headPicture) {
        return PresentationKit::mabatakiLabel(headPicture);
    }
    static std::vector<std::string> split(const std::string& text, char separator) {
        return PresentationKit::split(text, separator);
    }
    void textMarkerVisible(bool visible) { kit_.textMarkerVisible(visible); }

    const PresentationKit& getKit() const { return kit_; }
    /// The offer, once the script has ended; null before.
    MovieRecommendPopup* getPopup() const { return popup_; }

    void onEnter() override;
    void onExit() override;

private:
    MovieRecommendScene() : kit_(*this, script_players::kMovie) {}
    bool init() override;

    PresentationKit kit_;
    MovieRecommendPopup* popup_ = nullptr;
};
