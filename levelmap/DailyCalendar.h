#pragma once

#include <array>
#include <string>

#include "daily/DailyDate.h"
#include "engine/scene/Node.h"

namespace mf {
class Label;
class Sprite;
namespace ui {
class Button;
}
}  // namespace mf

// The calendar of the daily deals, a dialog from the map: the days of one month in weeks from
// Monday, the days won marked with the stars of their first win and today's number in gold.
// A tap chooses a day up to today; beside the month the chosen day shows its par (once the
// solver has made the deal, which starts as the day is chosen: today's as the calendar opens)
// and its first win, and PLAY (or REPLAY once won) deals it. The arrows beside the title step a
// month back or on, never past today's month. Days to come are shown dimmed and cannot be chosen.
class DailyCalendar : public mf::Node {
public:
    static constexpr int kCells = 42;  // six weeks

    static DailyCalendar* create(const daily::Date& today);
    using mf::Node::init;
    bool init(const daily::Date& today);
    // Puts a new calendar of today's month in a modal layer over the running scene.
    static void open();

    // Shows the month `month` of `year` (today's month at the latest), keeping the chosen day
    // when it lies in it, else choosing today or the month's first day.
    void showMonth(int year, int month);
    // Chooses a day of the month shown, up to today (false, nothing changes, otherwise).
    bool choose(const daily::Date& date);
    void stepMonth(int delta);
    // Deals the chosen day, at once or as soon as the solver has made its deal.
    void play();
    // Shows the par once the chosen day's deal is made.
    void update(float dt) override;

    const daily::Date& getChosen() const { return chosen; }
    int getYear() const { return year; }
    int getMonth() const { return month; }
    // The cell of a day of the month shown, nullptr for another.
    mf::ui::Button* cellOf(int day) const;
    mf::ui::Button* getPlayButton() const { return playButton; }
    const char* typeName() const override { return "DailyCalendar"; }

private:
    void refreshDetails();

    daily::Date today;
    daily::Date chosen;
    int year = 2000;
    int month = 1;
    int firstCell = 0;  // the cell of the month's first day
    bool parShown = false;
    bool playWaiting = false;  // PLAY was tapped before the chosen day's deal was made
    bool leaving = false;      // the play screen has been asked for
    std::array<mf::ui::Button*, kCells> cells{};
    std::array<mf::Sprite*, kCells> marks{};
    mf::Label* title = nullptr;
    mf::Label* dateLabel = nullptr;
    mf::Label* parLabel = nullptr;
    mf::Label* wonLabel = nullptr;
    std::array<mf::Sprite*, 3> stars{};
    mf::ui::Button* playButton = nullptr;
    mf::ui::Button* backButton = nullptr;
    mf::ui::Button* onButton = nullptr;
};

// The map's button that opens the calendar.
mf::ui::Button* makeDailyButton();
