/*
 * Turns the fields of a script line into what is seen and heard, with the traits deciding where
 * players differ. build comes first, because the other methods work on the nodes it finds; most of
 * those may be missing from a layout, and the matching step is then skipped. The controls remember
 * the last background, figure layout, head and still, so that a repeated value does not redo the
 * work. Text runs on its own path: showText hides the letters and starts a timer, revealStep
 * uncovers them, and either endReveal or a tap through completeReveal finishes.
 */
#include "game/script/PresentationKit.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Director.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Sprite.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/app/PlayerName.h"
#include "game/script/ScriptConfig.h"
#include "game/state/DataManager.h"
#include "game/state/Util.h"

namespace {

constexpr std::string_view kFigureName = "CharaNode";
// A figure fading away keeps its place on screen but is no longer the figure.
constexpr std::string_view kLeavingFigureName = "LeavingCharaNode";
constexpr std::string_view kRevealTimer = "TextReveal";

// Words searched in a head picture's path, in this order, and the blink each gives.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kBlinkWords{{
    {"anger", "anger"},
    {"normal", "normal"},
    {"surprized", "surprise"},
    {"question", "question"},
    {"shy", "shy"},
    {"sad", "sad"},
}};
constexpr std::string_view kDefaultBlink = "stay";

// Puts the still's number in place of the two characters "%s", so "12" gives "node/still/12.csb".
// The format must contain "%s": otherwise find returns npos and replace throws.
std::string stillLayoutName(std::string_view still) {
    std::string name(script_config::kStillLayoutFormat);
    name.replace(name.find("%s"), 2, still);
    return name;
}

} // namespace

PresentationKit::PresentationKit(engine::Layer& scene, const ScriptPlayerTraits& traits)
    : scene_(scene), traits_(traits) {}

void PresentationKit::build() {
    playerName_ = player_name::stored();
    mainView_ = engine::LayoutLoader::createNode(traits_.layout);
    mainView_->setName(std::string(traits_.mainViewName));
    scene_.addChild(mainView_);

    description_ = engine::find<engine::Text>(mainView_, "TextBg/DescriptionLabel");
    nameTag_ = engine::find(mainView_, "TextBg/NameTagBg");
    nameLabel_ = engine::find<engine::Text>(mainView_, "TextBg/NameTagBg/NameLabel");
    marker_ = engine::find(mainView_, "TextMarker");
    if (description_) {
        description_->setLineHeight(traits_.textLineHeight);
        description_->setString("");
    }
    if (nameLabel_) nameLabel_->setString("");
    if (marker_) {
        // Kept in a member because playMarker later switches animations on this same timeline.
        markerTimeline_.reset(engine::LayoutLoader::createTimeline(script_config::kMarkerLayout));
        marker_->runAction(markerTimeline_.get());
    }
}

void PresentationKit::bgControl(std::string_view background) {
    // "black" is remembered like a picture path, so naming the earlier picture again after a black
    // line passes this test and uncovers it.
    if (background.empty() || background == currentBackground_) return;
    engine::Node* black = mainView_->getChildByName("Black");
    if (background == script_config::kBlack) {
        if (black) black->setVisible(true);
        currentBackground_ = background;
        return;
    }
    if (black) black->setVisible(false);
    auto* image = dynamic_cast<engine::ImageView*>(mainView_->getChildByName("BgImage"));
    if (!image) {
        // A layout without its own background still shows the picture, behind everything.
        image = engine::ImageView::create();
        image->setName("BgImage");
        image->setAnchorPoint(engine::Vec2{0, 0});
        scene_.addChild(image, -1);
    }
    image->loadTexture(std::string(background));
    currentBackground_ = background;
}

engine::Node* PresentationKit::getFigure() const {
    engine::Node* parent = mainView_ ? mainView_->getChildByName("CharaParentNode") : nullptr;
    return parent ? parent->getChildByName(kFigureName) : nullptr;
}

void PresentationKit::characterControl(std::string_view chara) {
    engine::Node* parent = engine::find(mainView_, "CharaParentNode");
    if (!parent) return;
    const std::vector<std::string> pieces = split(std::string(chara), script_config::kFigureSeparator);
    if (pieces.size() < 2 || pieces[0].empty()) {
        sendFigureAway(*parent);
        return;
    }
    const std::string& layout = pieces[0];
    engine::Node* figure = parent->getChildByName(kFigureName);
    // A figure of another layout is removed at once, without the fade, and built anew; with the
    // same layout the node stays and only its textures change.
    if (figure && currentFigureLayout_ != layout) {
        figure->removeFromParent(true);
        figure = nullptr;
    }
    if (!figure) figure = buildFigure(*parent, layout);

    if (auto* body = dynamic_cast<engine::Sprite*>(figure->getChildByName("body"))) body->setTexture(pieces[1]);
    if (pieces.size() < 3) return;
    const std::string& head = pieces[2];
    if (auto* headSprite = dynamic_cast<engine::Sprite*>(figure->getChildByName("head"))) headSprite->setTexture(head);
    if (head != currentHead_) restartBlinking(*figure, head);
    currentHead_ = head;
}

void PresentationKit::sendFigureAway(engine::Node& parent) {
    engine::Node* figure = parent.getChildByName(kFigureName);
    if (!figure) return;
    if (traits_.figureExit == FigureExit::AtOnce) {
        figure->removeFromParent(true);
        return;
    }
    // Renamed so that a figure named by the next line is built afresh
    // instead of being taken away with this one when its fade ends.
    figure->setName(std::string(kLeavingFigureName));
    figure->runAction(
        engine::Sequence::create({engine::FadeOut::create(kFigureFadeSeconds), engine::RemoveSelf::create()}));
}

engine::Node* PresentationKit::buildFigure(engine::Node& parent, const std::string& layout) {
    engine::Node* figure = engine::LayoutLoader::createNode(layout);
    figure->setName(std::string(kFigureName));
    if (traits_.newFigureOpaque) figure->setOpacity(255);
    figure->setPosition(engine::Vec2{0, 0});
    parent.addChild(figure);
    currentFigureLayout_ = layout;
    figureTimeline_.reset(engine::LayoutLoader::createTimeline(layout));
    figure->runAction(figureTimeline_.get());
    return figure;
}

void PresentationKit::restartBlinking(engine::Node& figure, const std::string& head) {
    figure.unschedule(kBlinkTimer);
    if (!figureTimeline_) return;
    figureTimeline_->pause();
    // The callback holds its own reference, so the timeline stays alive for it even after
    // figureTimeline_ has moved on to a newer figure. Each run plays the blink once, without
    // looping.
    engine::RefPtr<engine::Timeline> timeline = figureTimeline_;
    const std::string blink = mabatakiLabel(head);
    figure.schedule([timeline, blink](float) { timeline->play(blink, false); }, kBlinkInterval,
                    std::string(kBlinkTimer));
}

void PresentationKit::stopBlinking() {
    if (engine::Node* figure = getFigure()) figure->unschedule(kBlinkTimer);
}

std::string PresentationKit::mabatakiLabel(std::string_view headPicture) {
    // The first word in the table's order wins, wherever it stands in the path: "sad/normal.png"
    // gives "normal". The third entry is matched in one spelling and returned in another, so the
    // two columns are not interchangeable.
    for (const auto& [word, blink] : kBlinkWords) {
        if (headPicture.find(word) != std::string_view::npos) return std::string(blink);
    }
    return std::string(kDefaultBlink);
}

void PresentationKit::stillControl(std::string_view still) {
    engine::Node* stills = engine::find(mainView_, "StillNode");
    if (!stills) return;
    if (still.empty()) {
        stills->removeAllChildren(true);
        return;
    }
    const std::string layout = stillLayoutName(still);
    // A still named again on the next line stays as it is instead of stacking a copy.
    if (layout != currentStill_ || stills->getChildrenCount() == 0)
        stills->addChild(engine::LayoutLoader::createNode(layout));
    // Removing the stills leaves this name as it was. That is why the test above also looks at the
    // child count: without it, a still shown again after being cleared would not come back.
    currentStill_ = layout;
    DataManager& data = DataManager::getInstance();
    const int number = Util::stringParse<int>(still);
    // The list is searched first, so a still seen many times is recorded once.
    if (std::find(data.doneStill.begin(), data.doneStill.end(), number) == data.doneStill.end())
        data.doneStill.push_back(number);
}

void PresentationKit::bgmControl(std::string_view bgm) {
    // EveryLine passes even an empty name on to the audio manager, NamedOnly leaves the music
    // alone on a line without a name, and SceneMusic ignores the line's music altogether.
    switch (traits_.music) {
    case LineMusic::EveryLine:
        break;
    case LineMusic::NamedOnly:
        if (bgm.empty()) return;
        break;
    case LineMusic::SceneMusic:
        return;
    }
    CustomAudioManager::getInstance().play(audio_channels::kBgm, bgm);
}

void PresentationKit::voiceControl(std::string_view voice) {
    if (!voice.empty()) CustomAudioManager::getInstance().play(audio_channels::kVoice, voice);
}

std::vector<std::string> PresentationKit::split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The last piece has no separator after it, so its end is the text's end, and start then
    // passes size() and stops the loop. "a@@b" gives "a" and "b".
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

void PresentationKit::showSpeaker(std::string_view name) {
    if (traits_.nameTagFollowsName && nameTag_) nameTag_->setVisible(!name.empty());
    if (!nameLabel_) return;
    // The placeholder counts only as the whole name here; inside a longer name it stays as
    // written, unlike in fillPlayerName.
    nameLabel_->setString(name == kNamePlaceholder ? playerName_ : std::string(name));
}

std::string PresentationKit::fillPlayerName(std::string_view text) const {
    std::string filled;
    filled.reserve(text.size());
    std::size_t start = 0;
    // The search runs over the source and never over the output, which is what keeps an inserted
    // name from being expanded. With the name "Ann", "Hi ##YOUR_NAME##!" is found at 3, start
    // becomes 16, and the tail "!" is added after the loop.
    for (std::size_t at = text.find(kNamePlaceholder); at != std::string_view::npos;
         at = text.find(kNamePlaceholder, start)) {
        filled.append(text.substr(start, at - start));
        filled.append(playerName_);
        start = at + kNamePlaceholder.size();
    }
    filled.append(text.substr(start));
    return filled;
}

void PresentationKit::showText(std::string_view text) {
    if (!description_) return;
    description_->setString(fillPlayerName(text));
    typing_ = true;
    description_->setLettersOpacity(0);
    // Measured after the name is filled in, so the name's letters are revealed one by one too.
    revealLength_ = description_->getStringLength();
    revealNext_ = 0;
    revealElapsed_ = 0;
    // Stopped before the empty check, or a timer left from the previous text would keep running
    // against the new one.
    scene_.unschedule(kRevealTimer);
    if (revealLength_ == 0) {
        // Nothing to reveal: no marker either, the next tap advances.
        typing_ = false;
        return;
    }
    scene_.schedule([this](float elapsed) { revealStep(elapsed); }, 0, std::string(kRevealTimer));
}

void PresentationKit::revealStep(float elapsedSeconds) {
    revealElapsed_ += elapsedSeconds;
    // Letter i is due at i * 0.05 s, so at 0.12 s letters 0, 1 and 2 are out. One long step may
    // uncover several letters. The small tolerance keeps float rounding from delaying a letter by
    // a step.
    while (revealNext_ < revealLength_ &&
           static_cast<float>(revealNext_) * kSecondsPerCharacter <= revealElapsed_ + 1e-4f) {
        engine::TextGlyph* glyph = description_->getLetter(revealNext_);
        const bool last = revealNext_ == revealLength_ - 1;
        ++revealNext_;
        if (!glyph) continue;
        glyph->setOpacity(255);
        if (last) {
            endReveal();
            // Leaves at once because the handler may have started another text, whose counters
            // this loop must not advance.
            return;
        }
    }
    // Every letter is out; a last character without a glyph leaves the text
    // waiting for a tap, as the player expects from a pause in the text.
    if (revealNext_ >= revealLength_) scene_.unschedule(kRevealTimer);
}

void PresentationKit::endReveal() {
    scene_.unschedule(kRevealTimer);
    typing_ = false;
    if (revealEnd_) revealEnd_();
}

void PresentationKit::completeReveal() {
    // The reveal-end handler does not run on this path, so whatever a scene does there has to be
    // unnecessary after a tap; the marker is shown here directly.
    scene_.unschedule(kRevealTimer);
    if (description_) description_->setLettersOpacity(255);
    typing_ = false;
    textMarkerVisible(true);
}

void PresentationKit::textMarkerVisible(bool visible) {
    if (!marker_) return;
    marker_->setVisible(visible);
    if (!visible) return;
    // Skip needs both the trait and skip mode; in every other case the marker plays Next.
    playMarker(traits_.markerShowsSkip && skipMode_ ? script_config::kMarkerSkip : script_config::kMarkerNext);
}

void PresentationKit::showMarker() {
    if (marker_) marker_->setVisible(true);
}

void PresentationKit::playMarker(std::string_view animation) {
    if (markerTimeline_) markerTimeline_->play(animation, true);
}

engine::Widget* PresentationKit::addTapArea(std::function<void()> onTap) {
    engine::Layout* area = engine::Layout::create();
    area->setName(std::string(traits_.tapAreaName));
    area->setContentSize(engine::Director::getInstance().getVisibleSize());
    area->setPosition(engine::Vec2{0, 0});
    area->setTouchEnabled(true);
    // The callback is moved into the listener and so lives as long as the listener does; other
    // touch phases are ignored, which gives one call per finished touch.
    area->addTouchEventListener([onTap = std::move(onTap)](engine::Widget*, engine::TouchEventType type) {
        if (type == engine::TouchEventType::Ended) onTap();
    });
    mainView_->addChild(area, traits_.tapAreaZOrder);
    return area;
}
