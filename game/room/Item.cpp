/*
 * Makes one tappable speech bubble and drives it from its first animation to its removal. Building
 * fills it from the taps, experience and words that DataManager keeps under its place number, and
 * touch writes the taps back. The last tap starts the flight, frees the place and clears those
 * entries. onAnimationEnd picks the follow-up animation from the name stored last. Fitting the
 * bubble into the room needs its parent nodes, so that waits for onEnter.
 */
#include "game/room/Item.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Actions.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "game/app/AudioChannels.h"
#include "game/app/CustomAudioManager.h"
#include "game/room/RoomConfig.h"
#include "game/state/DataManager.h"
#include "game/state/EventNames.h"

namespace {

namespace cfg = room_config;

std::string speakLayout(int place) {
    char name[64];
    std::snprintf(name, sizeof name, cfg::kSpeakNodeLayoutFormat, place);
    return name;
}

/// The grumble's lines are separated by ';' in the master data.
std::string withLineBreaks(const std::string& text) {
    std::string result;
    result.reserve(text.size() + 8);
    for (char c : text) {
        if (c == ';')
            result += "\r\n";
        else
            result += c;
    }
    return result;
}

void post(std::string_view event) { engine::EventDispatcher::getInstance().dispatchCustomEvent(event); }

} // namespace

Item* Item::create(int place) {
    auto* item = new Item();
    // A failed init drops the only reference at once. A good bubble goes to the autorelease pool,
    // so the caller must add it to a parent or retain it to keep it.
    if (!item->initWithPlace(place)) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool Item::init() { return Layout::init(); }

void Item::onEnter() {
    Layout::onEnter();
    keepInsideField();
}

// Compares in world coordinates and converts back into the place's space at the end. It starts
// from the place's origin, not from the bubble's current position, so the shifts of several taps
// don't add up. A flying bubble is left alone, since a new position would disturb its flight.
void Item::keepInsideField() {
    engine::Node* view = getRoomView();
    engine::Node* field = view ? engine::find(view, std::string(cfg::kBubbleFieldPath)) : nullptr;
    engine::Node* place = getParent();
    if (!field || !place || moving_) return;
    const engine::Vec2 fieldMin = field->convertToWorldSpace({0, 0});
    const engine::Vec2 fieldMax =
        field->convertToWorldSpace({field->getContentSize().width, field->getContentSize().height});
    const engine::Vec2 home = place->convertToWorldSpace({0, 0});
    const float halfWidth = getContentSize().width * getScale() / 2;
    const float halfHeight = getContentSize().height * getScale() / 2;
    // With a field from 0 to 600 and a half size of 100, a centre at 40 moves to 100 and one at
    // 300 stays. A field smaller than the bubble gives its middle, because std::clamp must not get
    // a lower bound above the upper one.
    const auto clampInto = [](float centre, float low, float high, float half) {
        if (high - low < 2 * half) return (low + high) / 2;
        return std::clamp(centre, low + half, high - half);
    };
    const engine::Vec2 centre{clampInto(home.x, fieldMin.x, fieldMax.x, halfWidth),
                              clampInto(home.y, fieldMin.y, fieldMax.y, halfHeight)};
    setPosition(place->convertToNodeSpace(centre));
}

bool Item::initWithPlace(int place) {
    if (!init()) return false;
    setId(place);
    loadBubble();

    DataManager& data = DataManager::getInstance();
    // With a step of 0.1, three saved taps give status 3 and scale 1.3, the size the bubble had
    // reached through touch; a place without an entry starts at 0 and 1.0.
    const auto taps = data.tapCount.find(place);
    setStatus(taps != data.tapCount.end() ? taps->second : 0);
    setFukidashiScale(taps != data.tapCount.end() ? 1.0f + cfg::kTapScaleStep * static_cast<float>(getStatus()) : 1.0f);
    setScale(getFukidashiScale());
    moving_ = false;
    setAnchorPoint({0.5f, 0.5f});
    setTouchEnabled(true);

    pickContent();
    bubble_->setPosition(getContentSize().width / 2, getContentSize().height / 2);

    timeline_ = engine::LayoutLoader::createTimeline(speakLayout(place));
    runAction(timeline_);
    commonAnim("Appear", false);
    timeline_->setLastFrameCallback([this] { onAnimationEnd(); });
    return true;
}

void Item::loadBubble() {
    bubble_ = engine::LayoutLoader::createNode(speakLayout(getId()));
    bubble_->setName("Item");
    // The size of "Main" becomes the size of the whole widget: initWithPlace centres the bubble by
    // it and keepInsideField measures with it.
    if (engine::Node* main = engine::find(bubble_, "Main")) bubble_->setContentSize(main->getContentSize());
    addChild(bubble_);
    setContentSize(bubble_->getContentSize());
}

namespace {

/// Whether `word` (as a bubble shows it) is one of the group's lines.
bool isLineOf(const std::vector<ItemPrototype>& group, const std::string& word) {
    return std::any_of(group.begin(), group.end(),
                       [&word](const ItemPrototype& line) { return withLineBreaks(line.getBoyaki()) == word; });
}

/// The group's lines that no other place shows now; every line when all are on show.
std::vector<const ItemPrototype*> linesNotShown(const std::vector<ItemPrototype>& group, int place) {
    // The place's own entry is left out, so its kept word doesn't count as taken. The result is
    // empty only for an empty group, which pickContent rules out before it indexes the list.
    const DataManager& data = DataManager::getInstance();
    std::vector<const ItemPrototype*> free;
    for (const ItemPrototype& line : group) {
        const std::string word = withLineBreaks(line.getBoyaki());
        const bool shown = std::any_of(data.boyakiWord.begin(), data.boyakiWord.end(),
                                       [&](const auto& entry) { return entry.first != place && entry.second == word; });
        if (!shown) free.push_back(&line);
    }
    if (free.empty())
        for (const ItemPrototype& line : group)
            free.push_back(&line);
    return free;
}

} // namespace

// Draws a line whenever the flow's group has one, but a value already stored for the place wins
// over the drawn one, for experience and words separately. A place without entries stores the
// draw, so the next rebuild finds it.
void Item::pickContent() {
    DataManager& data = DataManager::getInstance();
    const int place = getId();
    const auto flow = data.flows.find(data.getCurrentFlow());
    const auto group = flow != data.flows.end() ? data.items.find(flow->second.getBoyaki()) : data.items.end();
    const bool hasLines = group != data.items.end() && !group->second.empty();
    // A bubble kept from the previous personality's room speaks this one's lines now.
    if (const auto kept = data.boyakiWord.find(place);
        hasLines && kept != data.boyakiWord.end() && !isLineOf(group->second, kept->second)) {
        data.boyakiWord.erase(kept);
        data.boyakiExp.erase(place);
    }
    ItemPrototype prototype;
    if (hasLines) {
        const std::vector<const ItemPrototype*> lines = linesNotShown(group->second, place);
        // lrand48 gives 0 to 2^31 - 1, so r stays below 1 and the index below the size: with four
        // lines, r = 0.99 gives 3.96 and so index 3.
        const double r = static_cast<double>(lrand48()) / 2147483648.0;
        prototype = *lines[static_cast<std::size_t>(r * static_cast<double>(lines.size()))];
    } else {
        // The content checker makes this impossible; a bubble without words still plays.
        engine::logWarning("Item: the current flow names no item group with prototypes");
    }

    const auto storedExp = data.boyakiExp.find(place);
    if (storedExp != data.boyakiExp.end()) {
        setExp(storedExp->second);
    } else {
        setExp(prototype.getExp());
        data.boyakiExp[place] = getExp();
    }

    const auto storedWord = data.boyakiWord.find(place);
    if (storedWord != data.boyakiWord.end()) {
        setBoyaki(storedWord->second);
    } else {
        setBoyaki(withLineBreaks(prototype.getBoyaki()));
        data.boyakiWord[place] = getBoyaki();
    }
    if (auto* text = engine::find<engine::Text>(bubble_, "Main/ItemText")) text->setString(getBoyaki());
}

void Item::commonAnim(const std::string& name, bool loop) {
    animation_ = name;
    if (timeline_) timeline_->play(name, loop);
}

void Item::onAnimationEnd() {
    if (animation_ == "Appear" || animation_ == "Tap") {
        commonAnim("Stay", true);
    } else if (animation_ == "Move") {
        commonAnim("Absorb", false);
        if (engine::Node* view = getRoomView()) {
            if (engine::Node* heart = engine::find(view, "Header/ExpHeart")) {
                // Stops a "Get" still running from another bubble, so that two timelines don't
                // move the heart at once.
                heart->stopActionByTag(cfg::kExpHeartTimelineTag);
                engine::Timeline* get = engine::LayoutLoader::createTimeline(cfg::kExpHeartLayout);
                get->setTag(cfg::kExpHeartTimelineTag);
                heart->runAction(get);
                get->play("Get", false);
            }
        }
    } else if (animation_ == "Absorb") {
        // This may free the bubble, so no member may be touched after it.
        removeFromParent(true);
    }
}

// The bubble hangs under its place, the place under a holder and the holder under the view, so the
// view is three parents up. The result is null until all three links exist, as during
// initWithPlace.
engine::Node* Item::getRoomView() const {
    engine::Node* place = getParent();
    engine::Node* speaks = place ? place->getParent() : nullptr;
    return speaks ? speaks->getParent() : nullptr;
}

bool Item::acceptsTap() const {
    const int step = DataManager::getInstance().getTutorialNum();
    return !moving_ && (step != cfg::kTutorialTapOnlyPlaceStep || getId() == cfg::kTutorialTapOnlyPlace);
}

void Item::touch() {
    DataManager& data = DataManager::getInstance();
    if (data.getTutorialNum() == cfg::kTutorialTapOnlyPlaceStep && getId() != cfg::kTutorialTapOnlyPlace) return;
    // A listener of the events below may change the room; the bubble stays alive until this tap is done.
    engine::RefPtr<Item> keep(this);

    if (!moving_) CustomAudioManager::getInstance().play(audio_channels::kSe, cfg::kItemTapSe);
    // A tap on a bubble in flight passes both ifs, as its status is already at the limit and
    // moving_ is set. So the flight starts and the place is freed only once.
    if (getStatus() < cfg::kTapsPerItem) {
        setStatus(getStatus() + 1);
        setFukidashiScale(getFukidashiScale() + cfg::kTapScaleStep);
        setScale(getFukidashiScale());
        keepInsideField();
        commonAnim("Tap", false);
        data.expUp(getExp());
        if (callback_) callback_(this);
        data.tapCount[getId()] = getStatus();
    }
    if (getStatus() >= cfg::kTapsPerItem && !moving_) {
        move();
        moving_ = true;
        // Read after expUp: a level-up on this tap has already shown the next step's layer and moved the step on.
        const int step = data.getTutorialNum();
        if (step == cfg::kTutorialTapOnlyPlaceStep || step == cfg::kTutorialItemSecondStep)
            post(event_names::kTutorialItem);
        // Must come before the count below, which has to include this place for the last bubble to
        // report an empty room.
        freePlace();
        if (data.getEmptyNodeCount() == cfg::kPlaceCount && step >= 1 && step <= cfg::kTutorialLastAllItemStep)
            post(event_names::kTutorialAllItem);
        // Cleared so that the next bubble at this place starts with no taps and a newly drawn
        // line.
        data.tapCount.erase(getId());
        data.boyakiExp.erase(getId());
        data.boyakiWord.erase(getId());
    }
}

void Item::freePlace() {
    DataManager& data = DataManager::getInstance();
    // Both lists are copied, changed and set back whole. Nothing checks for a place already listed
    // as empty, so this must run once per bubble, which moving_ in touch ensures.
    std::vector<int> empty = data.getEmptyNode();
    std::vector<int> full = data.getFullNode();
    empty.push_back(getId());
    full.erase(std::remove(full.begin(), full.end(), getId()), full.end());
    data.setEmptyNode(std::move(empty));
    data.setFullNode(std::move(full));
}

void Item::move() {
    // MoveTo works in the parent's coordinates while the heart's position is given in the view's,
    // so it is converted through world space. Without a target node the bubble stays put but still
    // plays its way out.
    engine::Vec2 target = getPosition();
    engine::Node* view = getRoomView();
    engine::Node* heartPos = view ? engine::find(view, "ExpHeartPos") : nullptr;
    if (heartPos && getParent())
        target = getParent()->convertToNodeSpace(view->convertToWorldSpace(heartPos->getPosition()));

    post(event_names::kJump);

    engine::ParticleSystem* smoke = engine::ParticleSystem::create(std::string(cfg::kSmokeParticle));
    smoke->setPosition(cfg::kSmokeX, cfg::kSmokeY);
    smoke->setAutoRemoveOnFinish(true);
    addChild(smoke);
    smoke->resetSystem();

    animation_ = "Move";
    runAction(engine::Spawn::create({
        engine::EaseIn::create(engine::MoveTo::create(cfg::kFlightSeconds, target), cfg::kFlightEaseRate),
        engine::CallFunction::create([this] { commonAnim("Move", false); }),
    }));
}
