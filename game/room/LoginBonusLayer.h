#pragma once
// The login bonus of the day the game server reported: a card with a strip
// of six day cells (three past days, today, the next two), today's
// description and one button that plays the day's voice scene or starts a
// free fever. Building it records today's scene as seen, writes the saved
// state and consumes the review points of days 3 and 7.
//
// The bonus table has 40 days; a count past it shows day n with the record
// of day ((n - 1) mod 40) + 1 under the text "DAY n", so a long-time player
// gets the table again instead of reading past its end.
//
// Layout "layer/LoginBonusLayer.csb" (root "ParentLayer"): "Container/TextLabel",
// "Container/VoiceBtn/PositiveBtnLabel", "Container/ScrollNode/Cell1".."Cell6"
// each with "Container/DayLabel" and "Container/Thm"; animations "In",
// "Scroll", "Out". Cells run "node/LoginBonusNode.csb" ("Unlock", "Open").
// Main thread only.

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/ModalLayer.h"
#include "game/state/LoginBonus.h"

class LoginBonusLayer : public engine::ModalLayer {
public:
    /// `count` is the server's login count (≥ 1); autoreleased, or null.
    static LoginBonusLayer* create(int count);
    std::string_view getTypeName() const override { return "LoginBonusLayer"; }

    /// Plays the named animation of the layer's timeline and remembers it.
    void commonAnim(const std::string& name, bool loop);
    void startVoice();
    void startFever();

    engine::Button* getDayButton() const { return dayButton_; }
    const std::string& getAnimationName() const { return animationName_; }
    /// The record shown for the login day `day` (1-based), wrapping past the table.
    const LoginBonus* recordForDay(int day) const;

    void onEnter() override;

private:
    LoginBonusLayer() = default;
    bool initWithCount(int count);

    void recordToday();
    void consumeReviewPoint();
    void setUpButton();
    void setUpStrip();
    void centreShownCells();
    void showCell(int cell, int day, const char* format, bool picture, bool unlocked);
    void onAnimationEnd();
    void openToday();

    engine::Button* dayButton_ = nullptr;
    std::string animationName_;
    std::vector<LoginBonus> table_;
    int count_ = 0;
};
