/*
 * Builds and plays the login card for one login count. Building loads the table, records the day,
 * saves, and then fills the text, the button and the cells; a count below 1 or an empty table
 * stops it before anything is recorded. onEnter starts a chain of "In", "Scroll" and the opening
 * of today's cell, and only then does the button take touches. It leads to startVoice or
 * startFever, which both close the layer.
 */
#include "game/room/LoginBonusLayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Actions.h"
#include "engine/scene/KeyCommands.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/ui/ButtonFeedback.h"
#include "engine/ui/NodeLookup.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/app/LanguageManager.h"
#include "game/app/ScreenFlow.h"
#include "game/room/MainScene.h"
#include "game/room/RoomConfig.h"
#include "game/state/DataManager.h"

namespace cfg = room_config;

namespace {

constexpr int kCellCount = 6;
constexpr int kTodayCell = 4;

std::string cellPath(int cell) {
    char path[40];
    std::snprintf(path, sizeof path, "Container/ScrollNode/Cell%d", cell);
    return path;
}

} // namespace

LoginBonusLayer* LoginBonusLayer::create(int count) {
    auto* layer = new LoginBonusLayer();
    if (!layer->initWithCount(count)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LoginBonusLayer::initWithCount(int count) {
    if (count < 1) return false;
    count_ = count;
    table_ = DataManager::getInstance().loadLoginBonus(cfg::kLoginBonusTable);
    // The steps below dereference recordForDay without a check, which holds only because the count
    // is at least 1 and the table has a day.
    if (table_.empty()) {
        engine::logError(std::string(cfg::kLoginBonusTable) + " holds no day; no login bonus is shown");
        return false;
    }
    // Recorded before the write, so the saved state already holds today's scene.
    recordToday();
    DataManager::getInstance().writeSaveData();
    consumeReviewPoint();
    if (!initWithLayout(cfg::kLoginBonusLayout, cfg::kLoginBonusRootName)) return false;
    // The layout's "In" waits for the entry; the timeline stays still until then.
    getTimeline()->pause();
    if (auto* text = engine::find<engine::Text>(getMainView(), "Container/TextLabel")) {
        // Hidden until "In" ends, when onAnimationEnd fades it in.
        text->setOpacity(0);
        text->setString(recordForDay(count_)->getDescription());
    }
    setUpButton();
    setUpStrip();
    return true;
}

const LoginBonus* LoginBonusLayer::recordForDay(int day) const {
    if (table_.empty() || day < 1) return nullptr;
    // With 40 records, day 41 gives index 0 and day 85 index 4, the fifth record. The pointer
    // leads into table_, so it must not outlive the layer.
    return &table_[static_cast<std::size_t>(day - 1) % table_.size()];
}

void LoginBonusLayer::recordToday() {
    DataManager& data = DataManager::getInstance();
    // Every day's name is recorded, a fever day's empty one too (once): the saved list is read outside
    // the game as well. No chapter or scene is named so, so nothing in the album changes for it.
    const std::string& file = recordForDay(count_)->getFileName();
    if (std::find(data.doneStory.begin(), data.doneStory.end(), file) == data.doneStory.end())
        data.doneStory.push_back(file);
}

// A point raises the review flag once and is then taken out of the list; another day, or a point
// already used, changes nothing. MainScene reads the flag when its enter transition ends and then
// clears it.
void LoginBonusLayer::consumeReviewPoint() {
    const char* point = count_ == 3 ? "Login3" : count_ == 7 ? "Login7" : nullptr;
    if (!point) return;
    DataManager& data = DataManager::getInstance();
    std::vector<std::string> points = data.getReviewPoint();
    auto found = std::find(points.begin(), points.end(), point);
    if (found == points.end()) return;
    data.setReviewFlg(true);
    points.erase(found);
    data.setReviewPoint(std::move(points));
}

void LoginBonusLayer::setUpButton() {
    dayButton_ = engine::find<engine::Button>(getMainView(), "Container/VoiceBtn");
    if (!dayButton_) return;
    auto* label = engine::find<engine::Text>(dayButton_, "PositiveBtnLabel");
    const std::string& kind = recordForDay(count_)->getItemName();
    std::function<void()> action;
    if (kind == "voice") {
        if (label) label->setString(LanguageManager::getString("PositiveBtnLabel"));
        action = [this] { startVoice(); };
    } else if (kind == "fever") {
        if (label) label->setString("OK");
        action = [this] { startFever(); };
    } else {
        engine::logError("login day " + std::to_string(count_) + " gives '" + kind + "', neither voice nor fever");
    }
    engine::addButtonFeedback(
        dayButton_,
        [this, action] {
            // Off at the first press, so a second one can't start the action again while the layer
            // closes.
            dayButton_->setTouchEnabled(false);
            if (action) action();
        },
        engine::ButtonFeedbackScale::Normal, engine::ButtonFeedbackSound::Silent);
    // Stays off until openToday has played the opening of today's cell.
    dayButton_->setTouchEnabled(false);
    // The desktop's Space and Return press the one button, once it takes touches.
    listen(std::string(engine::key_commands::kAdvance), [this](const engine::CustomEvent&) {
        if (!isRunning() || isDismissing() || !dayButton_ || !dayButton_->isTouchEnabled()) return;
        // The key goes through the touch path at the button's middle, so it runs the same feedback
        // and action as a finger; a 200 x 80 button is hit at its local (100, 40).
        const engine::Size size = dayButton_->getContentSize();
        engine::TouchDispatcher::getInstance().tap(
            dayButton_->convertToWorldSpace(engine::Vec2{size.width / 2, size.height / 2}));
    });
}

// For day 10, cells 1 to 3 show days 7, 8 and 9, cell 4 day 10, and cells 5 and 6 the two days
// ahead if they are announced. For day 2 the first two cells would be days -1 and 0 and are
// hidden. Visibility must be settled before centreShownCells, which counts the cells that show.
void LoginBonusLayer::setUpStrip() {
    const int n = count_;
    for (int past = 1; past <= 3; ++past) {
        const int day = n - 4 + past;
        if (day >= 1) {
            showCell(past, day, past == 1 ? "%d" : "DAY %d", true, true);
        } else if (engine::Node* cell = engine::find(getMainView(), cellPath(past))) {
            cell->setVisible(false);
        }
    }
    showCell(kTodayCell, n, "DAY %d", true, false);
    engine::Node* next = engine::find(getMainView(), cellPath(5));
    engine::Node* afterNext = engine::find(getMainView(), cellPath(6));
    // Days past the last announced one are not shown ahead: on the day before it only cell 5
    // remains, and from that day on neither cell does.
    if (n >= cfg::kLoginBonusLastAnnouncedDay) {
        if (next) next->setVisible(false);
        if (afterNext) afterNext->setVisible(false);
    } else {
        showCell(5, n + 1, " DAY %d", false, false);
        if (n < cfg::kLoginBonusLastAnnouncedDay - 1) {
            showCell(6, n + 2, "DAY %d", false, false);
        } else if (afterNext) {
            afterNext->setVisible(false);
        }
    }
    centreShownCells();
}

void LoginBonusLayer::centreShownCells() {
    // Once the strip has slid in, cells 2 to 6 are on the card, today (cell 4) in the middle. With
    // fewer days before today than after it (the first days) or after than before (the last), the
    // cells that show move together so they stand in the middle of the card, not to one side.
    const auto shown = [this](int cell) {
        const engine::Node* node = engine::find(getMainView(), cellPath(cell));
        return node && node->isVisible() ? 1 : 0;
    };
    const int before = shown(2) + shown(3);
    const int after = shown(5) + shown(6);
    engine::Node* today = engine::find(getMainView(), cellPath(kTodayCell));
    engine::Node* next = engine::find(getMainView(), cellPath(kTodayCell + 1));
    if (before == after || !today || !next) return;
    // Half a cell for each cell of difference. With cells 120 apart, day 1 has none before and two
    // after, so all move by -120; day 2 has one before and they move by -60. It is worked out
    // before the loop, which moves the two cells measured here.
    const float shift = static_cast<float>(before - after) * (next->getPositionX() - today->getPositionX()) / 2;
    for (int cell = 1; cell <= kCellCount; ++cell)
        if (engine::Node* node = engine::find(getMainView(), cellPath(cell)))
            node->setPosition(node->getPositionX() + shift, node->getPositionY());
}

// The format must take exactly one int. The record isn't null here, as setUpStrip passes only days
// from 1 up.
void LoginBonusLayer::showCell(int cell, int day, const char* format, bool picture, bool unlocked) {
    engine::Node* node = engine::find(getMainView(), cellPath(cell));
    if (!node) return;
    const LoginBonus* record = recordForDay(day);
    // Past the table the record repeats, but the day shown is the player's own.
    const int shownDay = day <= static_cast<int>(table_.size()) ? record->getDay() : day;
    if (auto* label = engine::find<engine::Text>(node, "Container/DayLabel")) {
        char text[32];
        std::snprintf(text, sizeof text, format, shownDay);
        label->setString(text);
    }
    if (picture)
        if (auto* thumbnail = engine::find<engine::Sprite>(node, "Container/Thm"))
            thumbnail->setTexture(std::string(cfg::kLoginBonusPictureFolder) + record->getImgName());
    if (unlocked) {
        engine::Timeline* timeline = engine::LayoutLoader::createTimeline(cfg::kLoginBonusNodeLayout);
        node->runAction(timeline);
        timeline->play("Unlock", false);
    }
}

void LoginBonusLayer::onEnter() {
    ModalLayer::onEnter();
    // A name already set means the entry is under way; coming in again must not start it over.
    if (!animationName_.empty()) return;
    getTimeline()->setLastFrameCallback([this] { onAnimationEnd(); });
    commonAnim("In", false);
}

void LoginBonusLayer::commonAnim(const std::string& name, bool loop) {
    animationName_ = name;
    getTimeline()->play(name, loop);
}

void LoginBonusLayer::onAnimationEnd() {
    if (animationName_ == "In") {
        commonAnim("Scroll", false);
        if (auto* text = engine::find<engine::Text>(getMainView(), "Container/TextLabel"))
            text->runAction(engine::FadeTo::create(cfg::kLoginBonusTextFadeSeconds, 255));
    } else if (animationName_ == "Scroll") {
        // The chain on the layer's own timeline ends here; the next step runs on a timeline of the
        // cell.
        animationName_.clear();
        openToday();
    }
}

void LoginBonusLayer::openToday() {
    engine::Node* today = engine::find(getMainView(), cellPath(kTodayCell));
    if (!today) return;
    engine::Timeline* timeline = engine::LayoutLoader::createTimeline(cfg::kLoginBonusNodeLayout);
    today->runAction(timeline);
    timeline->setLastFrameCallback([this, timeline] {
        timeline->clearLastFrameCallback();
        if (dayButton_) dayButton_->setTouchEnabled(true);
    });
    timeline->play("Open", false);
}

void LoginBonusLayer::startVoice() {
    screenFlow().loginBonusToVoice(recordForDay(count_)->getFileName());
    dismiss();
}

void LoginBonusLayer::startFever() {
    // Removal may drop the last other reference, so keep holds the layer until the method returns.
    // The parent is read first, since it is gone after removal; the room is found only when the
    // layer hangs directly under the room's main view.
    engine::RefPtr<LoginBonusLayer> keep(this);
    engine::Node* view = getParent();
    if (auto* room = view ? dynamic_cast<MainScene*>(view->getParent()) : nullptr) room->prepareFever(0);
    removeFromParent(true);
}
