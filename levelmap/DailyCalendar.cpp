/*
 * Builds the month grid and the panel of the chosen day once, in init, and refills the same
 * widgets for each month shown. The arrows go through stepMonth to showMonth, which sets year,
 * month and firstCell and ends in choose; choose requests the day's deal and refreshes the panel.
 * From then on update looks for that deal, to show its par or to carry out a PLAY tapped too
 * early. A cell works out its date from year, month and firstCell when tapped, so these three must
 * change together.
 */
#include "levelmap/DailyCalendar.h"

#include <sstream>
#include <vector>

#include "daily/DailyDeal.h"
#include "daily/DailyRecord.h"
#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "model/GameCfg.h"
#include "progress/UserData.h"
#include "ui/ModelLayer.h"
#include "ui/SceneFlow.h"
#include "ui/Services.h"

namespace {

constexpr float kWidth = 600;
constexpr float kHeight = 420;
// The grid of days: the first column's centre, the top row's, and the steps.
constexpr float kGridX = 62;
// Rows run downwards from here: the sixth lies at 272 - 5 * 44 = 52.
constexpr float kGridTop = 272;
constexpr float kColumnStep = 50;
constexpr float kRowStep = 44;
// The resting scale; choose enlarges the chosen day's cell to 1.2 times this.
constexpr float kCellScale = 0.44f;
// The column of the chosen day's details.
constexpr float kDetailsX = 478;

const mf::Color3B kDayColour{234, 230, 255};
const mf::Color3B kTodayColour{255, 214, 102};

// The words of a text separated by spaces; `count` of them, the English ones where the text
// has fewer.
std::vector<std::string> words(const char* key, const char* english, size_t count) {
    std::vector<std::string> out, fallback;
    std::istringstream in(GameCfg::text(key, english)), en(english);
    for (std::string w; in >> w;) {
        out.push_back(w);
    }
    for (std::string w; en >> w;) {
        fallback.push_back(w);
    }
    // A text with too few words is dropped whole, not mixed with English: 11 month names out of 12
    // give twelve English ones.
    if (out.size() < count) {
        out = fallback;
    }
    // Cuts surplus words, and guarantees that callers can index up to count - 1.
    out.resize(count);
    return out;
}

// `format` with its first "%d" made `value`.
std::string withNumber(const std::string& format, int value) {
    std::string s = format;
    const size_t at = s.find("%d");
    // A text without a place for the number still shows it: "WON" and 900 give "WON 900".
    if (at == std::string::npos) {
        return s + " " + std::to_string(value);
    }
    return s.replace(at, 2, std::to_string(value));
}

// Replaces the first occurrence only. A text without `what` comes back unchanged, so a translated
// format may leave a placeholder out.
std::string replaced(std::string s, const std::string& what, const std::string& with) {
    const size_t at = s.find(what);
    return at == std::string::npos ? s : s.replace(at, what.size(), with);
}

// Returns nullptr when the label cannot be made, so the stored labels are tested before each use.
// Labels go in at order 2, above the buttons at 1.
mf::Label* label(mf::Node* parent, const std::string& s, float size, float x, float y,
                 const mf::Color3B& colour = kDayColour) {
    mf::Label* l = mf::Label::createWithTTF(s, GameCfg::getInstance()->getFontNameBorghs(), size);
    if (l != nullptr) {
        l->setPosition(x, y);
        l->setColor(colour);
        parent->addChild(l, 2);
    }
    return l;
}

// The sound comes with the press and the action with the release, so a press that never reaches
// ENDED is heard but does nothing. The listener holds its own copy of `action`, as the caller's is
// gone by the time of a tap.
mf::ui::Button* button(mf::Node* parent, const char* picture, const char* pressed,
                       const std::string& title, float fontSize, float x, float y, float scale,
                       const std::function<void()>& action) {
    mf::ui::Button* b = mf::ui::Button::create(picture, pressed);
    if (b == nullptr) {
        return nullptr;
    }
    b->setTitleText(title);
    b->setTitleFontName(GameCfg::getInstance()->getFontNameBorghs());
    b->setTitleFontSize(fontSize);
    b->setTitleColor(kDayColour);
    b->setScale(scale);
    b->setPosition(mf::Vec2(x, y));
    b->addTouchEventListener([action](mf::Ref*, mf::ui::TouchEventType type) {
        if (type == mf::ui::TouchEventType::BEGAN) {
            sound()->PlayButton();
        } else if (type == mf::ui::TouchEventType::ENDED) {
            action();
        }
    });
    parent->addChild(b, 1);
    return b;
}

}  // namespace

DailyCalendar* DailyCalendar::create(const daily::Date& today) {
    return mf::createRef<DailyCalendar>(today);
}

bool DailyCalendar::init(const daily::Date& day) {
    if (!mf::Node::init()) {
        return false;
    }
    // Taken once: a calendar left open past midnight keeps the day it was opened with as its last
    // playable one.
    today = day;
    chosen = day;
    setContentSize(mf::Size(kWidth, kHeight));
    setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    if (mf::Sprite* bk = mf::Sprite::create("game/more_card_bk.png")) {
        bk->setPosition(kWidth / 2, kHeight / 2);
        addChild(bk);
    }
    title = label(this, "", 26, kWidth / 2, 390);
    backButton =
        button(this, "map/map_item.png", "", "<", 44, 52, 388, 0.5f, [this] { stepMonth(-1); });
    onButton = button(this, "map/map_item.png", "", ">", 44, kWidth - 52, 388, 0.5f,
                      [this] { stepMonth(1); });
    if (backButton != nullptr) {
        backButton->setName("btn_month_back");
    }
    if (onButton != nullptr) {
        onButton->setName("btn_month_on");
    }
    const std::vector<std::string> weekdays = words("daily_weekdays", "MO TU WE TH FR SA SU", 7);
    for (int c = 0; c < 7; ++c) {
        label(this, weekdays[size_t(c)], 16, kGridX + float(c) * kColumnStep, 312);
    }
    // Cells are numbered row by row: cell 9 is column 2 of row 1, at x = 62 + 2 * 50 = 162 and y =
    // 272 - 44 = 228. They stay in place for every month; only their day numbers move.
    for (int i = 0; i < kCells; ++i) {
        const float x = kGridX + float(i % 7) * kColumnStep;
        const float y = kGridTop - float(i / 7) * kRowStep;
        cells[size_t(i)] =
            button(this, "map/map_item.png", "", "", 40, x, y, kCellScale, [this, i] {
                // Worked out at the tap, not when the cell is built: with firstCell 2, cell 9 is
                // day 8. A cell outside the month gives a day that choose refuses.
                choose(daily::Date{year, month, i - firstCell + 1});
            });
        // Every cell gets its mark now; showMonth only shows or hides it.
        if (mf::Sprite* mark = mf::Sprite::create("map/star.png")) {
            mark->setScale(0.32f);
            mark->setPosition(x + 15, y - 14);
            addChild(mark, 3);
            marks[size_t(i)] = mark;
        }
    }
    dateLabel = label(this, "", 22, kDetailsX, 300, kTodayColour);
    parLabel = label(this, "", 20, kDetailsX, 250);
    wonLabel = label(this, "", 18, kDetailsX, 205);
    for (int s = 0; s < 3; ++s) {
        if (mf::Sprite* star = mf::Sprite::create("map/star_null.png")) {
            star->setScale(0.45f);
            star->setPosition(kDetailsX - 40 + 40 * float(s), 165);
            addChild(star, 2);
            stars[size_t(s)] = star;
        }
    }
    playButton = button(this, "game/btn_end.png", "game/btn_end_p.png", "", 24, kDetailsX, 80, 1.0f,
                        [this] { play(); });
    if (playButton != nullptr) {
        playButton->setName("btn_play");
    }
    // Must follow the creation of the widgets, which it fills. The chosen day is already today, so
    // this also requests today's deal.
    showMonth(today.year, today.month);
    scheduleUpdate();
    return true;
}

void DailyCalendar::open() {
    mf::Scene* scene = mf::Director::getInstance()->getRunningScene();
    ModelLayer* layer = ModelLayer::create();
    DailyCalendar* calendar = DailyCalendar::create(daily::today());
    if (scene == nullptr || layer == nullptr || calendar == nullptr) {
        mf::log("DailyCalendar: the calendar could not be shown");
        return;
    }
    calendar->setName("daily_calendar");
    const mf::Size d = GameCfg::getInstance()->getDesignSize();
    // Starts with its centre half a screen above the top edge and drops to the middle: on a design
    // height of 640, from 960 to 320.
    layer->addModelNode(calendar, mf::Vec2(d.width * 0.5f, d.height * 1.5f));
    calendar->runAction(mf::EaseBounceOut::create(
        mf::MoveTo::create(0.5f, mf::Vec2(d.width * 0.5f, d.height * 0.5f))));
    scene->addChild(layer, 1);
}

void DailyCalendar::showMonth(int y, int m) {
    // Comparing first days leaves the day out of it: if today is 15 March, March passes and April
    // is refused. A refused month leaves the calendar as it was.
    if (m < 1 || m > 12 || daily::Date{y, m, 1} > daily::Date{today.year, today.month, 1} ||
        y < 1) {
        return;
    }
    year = y;
    month = m;
    const daily::DaysWon won = daily::loadDaysWon(store()->storage());
    const std::vector<std::string> months = words(
        "daily_months",
        "JANUARY FEBRUARY MARCH APRIL MAY JUNE JULY AUGUST SEPTEMBER OCTOBER NOVEMBER DECEMBER",
        12);
    if (title != nullptr) {
        title->setString(replaced(replaced(GameCfg::text("daily_month", "{month} {year}"),
                                           "{month}", months[size_t(m - 1)]),
                                  "{year}", std::to_string(y)));
    }
    // Column 0 is headed Monday, so a month starting on a Wednesday has its first day in cell 2.
    // Even 31 days starting on a Sunday end in cell 36, within the 42 cells.
    firstCell = daily::weekday(daily::Date{y, m, 1});
    const int days = daily::daysInMonth(y, m);
    for (int i = 0; i < kCells; ++i) {
        mf::ui::Button* cell = cells[size_t(i)];
        // Cells before the first day get zero or less: with firstCell 2, cell 0 gives -1. Such a
        // date is no real day, hence the inMonth tests below.
        const int day = i - firstCell + 1;
        const bool inMonth = day >= 1 && day <= days;
        const daily::Date date{y, m, day};
        const bool open = inMonth && date <= today;
        if (cell != nullptr) {
            cell->setVisible(inMonth);
            cell->setTouchEnabled(open);
            cell->setEnabled(open);
            cell->setName(inMonth ? "day_" + std::to_string(day) : "");
            cell->setTitleText(inMonth ? std::to_string(day) : "");
            cell->setTitleColor(date == today ? kTodayColour : kDayColour);
            cell->setOpacity(open ? 255 : 90);
        }
        if (marks[size_t(i)] != nullptr) {
            marks[size_t(i)]->setVisible(inMonth && won.count(date) != 0);
        }
    }
    if (backButton != nullptr) {
        // January of year 1 is the earliest month, matching the lower bound tested at the top.
        backButton->setVisible(y > 1 || m > 1);
    }
    if (onButton != nullptr) {
        const bool later = daily::Date{y, m, 1} < daily::Date{today.year, today.month, 1};
        onButton->setVisible(later);
        onButton->setTouchEnabled(later);
    }
    // Stepping back from 20 March chooses 1 February; returning to today's month chooses today.
    if (chosen.year != y || chosen.month != m) {
        chosen = daily::Date{y, m, today.year == y && today.month == m ? today.day : 1};
    }
    // Needed even when the chosen day has not changed, as its enlarged cell and the details are
    // set there.
    choose(chosen);
}

bool DailyCalendar::choose(const daily::Date& date) {
    // Once the play screen is on its way the choice is frozen.
    if (leaving || date.year != year || date.month != month || date.day < 1 ||
        date.day > daily::daysInMonth(year, month) || date > today) {
        return false;
    }
    chosen = date;
    // A PLAY waiting for the day chosen before is forgotten; otherwise the new day would start by
    // itself once its deal was made.
    playWaiting = false;
    for (int i = 0; i < kCells; ++i) {
        if (mf::ui::Button* cell = cells[size_t(i)]) {
            cell->setScale(i - firstCell + 1 == date.day ? kCellScale * 1.2f : kCellScale);
        }
    }
    // Requested before the details are refreshed, so a deal that is already there shows its par at
    // once.
    daily::DailyDeals::instance().request(date);
    parShown = false;
    refreshDetails();
    return true;
}

// The wrap turns January back into December of the year before, and December on into January of
// the next. It suits steps of a single month only; showMonth refuses a month out of range.
void DailyCalendar::stepMonth(int delta) {
    int m = month + delta, y = year;
    if (m < 1) {
        m = 12;
        --y;
    } else if (m > 12) {
        m = 1;
        ++y;
    }
    showMonth(y, m);
}

void DailyCalendar::refreshDetails() {
    if (dateLabel != nullptr) {
        dateLabel->setString(daily::toString(chosen));
    }
    const daily::DaysWon won = daily::loadDaysWon(store()->storage());
    // No entry means the day has not been won, which decides the score line, the stars and the
    // button's title alike.
    const auto first = won.find(chosen);
    if (wonLabel != nullptr) {
        wonLabel->setString(first != won.end() ? withNumber(GameCfg::text("daily_won", "WON %d"),
                                                            first->second.score)
                                               : GameCfg::text("daily_not_won", "NOT WON YET"));
    }
    for (int s = 0; s < 3; ++s) {
        if (stars[size_t(s)] != nullptr) {
            // Lit from the left: a win with 2 stars lights s = 0 and 1.
            const bool lit = first != won.end() && s < first->second.stars;
            stars[size_t(s)]->setTexture(lit ? "map/star.png" : "map/star_null.png");
        }
    }
    if (playButton != nullptr) {
        playButton->setTitleText(first != won.end() ? GameCfg::text("daily_replay", "REPLAY")
                                                    : GameCfg::text("play", "PLAY"));
    }
    const daily::DailyDeal* deal = daily::DailyDeals::instance().find(chosen);
    if (parLabel != nullptr) {
        parLabel->setString(deal != nullptr ? daily::parText(deal->par)
                                            : GameCfg::text("daily_dealing", "DEALING..."));
    }
    // Tells update whether the par is still owed, so that it does not read the store and rebuild
    // the details on every call.
    parShown = deal != nullptr;
}

void DailyCalendar::update(float) {
    const daily::DailyDeal* deal = daily::DailyDeals::instance().find(chosen);
    if (!parShown && deal != nullptr) {
        refreshDetails();
    }
    if (playWaiting && deal != nullptr) {
        // Cleared before the call, so that a play which gets no scene is not tried again on every
        // update.
        playWaiting = false;
        play();
    }
}

void DailyCalendar::play() {
    if (chosen > today || leaving) {
        return;
    }
    // PLAY before the solver has done: the deal opens as soon as it is made, and the screen
    // goes on meanwhile. A run on a pinned clock is one meant to come out the same every time,
    // so it waits for the deal at the tap instead.
    if (daily::DailyDeals::instance().find(chosen) == nullptr && !mf::clock::pinned()) {
        playWaiting = true;
        if (playButton != nullptr) {
            playButton->setTitleText(GameCfg::text("daily_dealing", "DEALING..."));
        }
        return;
    }
    // `leaving` is set only once there is a scene: a failure leaves the calendar usable, while a
    // second tap after success does nothing.
    if (mf::Scene* game = SceneFlow::dailyDeal(chosen)) {
        leaving = true;
        mf::Director::getInstance()->replaceScene(game);
    }
}

// The reverse of the sum in showMonth: with firstCell 2, day 8 is cell 9. The index is used only
// after the day has been checked. The cell itself may be nullptr if its button could not be made.
mf::ui::Button* DailyCalendar::cellOf(int day) const {
    const int i = firstCell + day - 1;
    if (day < 1 || day > daily::daysInMonth(year, month)) {
        return nullptr;
    }
    return cells[size_t(i)];
}

// Returns nullptr when the button cannot be made; placing it and adding it to a parent is left to
// the caller. The date is read at the tap, so a button made yesterday opens on today.
mf::ui::Button* makeDailyButton() {
    mf::ui::Button* b = mf::ui::Button::create("map/map_item.png");
    if (b == nullptr) {
        return nullptr;
    }
    b->setName("btn_daily");
    b->setTitleText(GameCfg::text("daily_button", "DAILY"));
    b->setTitleFontName(GameCfg::getInstance()->getFontNameBorghs());
    b->setTitleFontSize(19);
    b->setTitleColor(kTodayColour);
    b->setScale(0.8f);
    b->addTouchEventListener([](mf::Ref*, mf::ui::TouchEventType type) {
        if (type == mf::ui::TouchEventType::BEGAN) {
            sound()->PlayButton();
        } else if (type == mf::ui::TouchEventType::ENDED) {
            DailyCalendar::open();
        }
    });
    return b;
}
