/*
 * Tests the path from a calendar date to a playable daily deal: reading and counting dates, making
 * the deal, replaying the solver's moves on a real board, and fetching deals made in the
 * background. The central demand is that a deal depends on its date alone, so the same day gives
 * the same cards and par wherever and whenever it is made. The board replay and the year-long
 * sample then check that the solver's promise holds under the rules of play.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "board/Board.h"
#include "board/Rules.h"
#include "daily/DailyDate.h"
#include "daily/DailyDeal.h"
#include "solver/Solver.h"

namespace {

using daily::Date;

TEST(DailyDate, ReadsOnlyRealDaysInTheirOneForm) {
    // 2000 is a leap year because 400 divides it; 1900 is not, as only 100 does. "2026-+2-25" has
    // the right length and dashes, so it checks that a sign is not taken for a digit.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"2026-12-25", true},   {"2024-02-29", true},  {"2000-02-29", true},
        {"0001-01-01", true},   {"2023-02-29", false}, {"1900-02-29", false},
        {"2026-13-01", false},  {"2026-00-10", false}, {"2026-04-31", false},
        {"2026-12-00", false},  {"0000-01-01", false}, {"2026-1-05", false},
        {"26-12-25", false},    {"2026/12/25", false}, {" 2026-12-25", false},
        {"2026-12-25x", false}, {"2026-+2-25", false}, {"", false},
        {"yesterday", false},
    };
    for (const auto& c : cases) {
        const auto date = daily::parseDate(c.text);
        EXPECT_EQ(date.has_value(), c.ok) << c.text;
        if (date) {
            // Writing the date back must restore the text exactly, including leading zeros as in
            // "0001-01-01".
            EXPECT_EQ(daily::toString(*date), c.text);
        }
    }
}

TEST(DailyDate, CountsDaysAndWeekdaysAcrossMonthsYearsAndTheEpoch) {
    EXPECT_EQ(daily::daysSinceEpoch({1970, 1, 1}), 0);
    EXPECT_EQ(daily::daysSinceEpoch({1969, 12, 31}), -1);
    EXPECT_EQ(daily::daysSinceEpoch({2000, 3, 1}), 11017);
    // Weekdays count from Monday as 0.
    EXPECT_EQ(daily::weekday({2026, 12, 25}), 4);  // a Friday
    EXPECT_EQ(daily::weekday({1970, 1, 1}), 3);    // a Thursday
    EXPECT_EQ(daily::addDays({2024, 2, 28}, 1), (Date{2024, 2, 29}));
    EXPECT_EQ(daily::addDays({2026, 12, 31}, 1), (Date{2027, 1, 1}));
    EXPECT_EQ(daily::addDays({2026, 3, 1}, -1), (Date{2026, 2, 28}));
    // The offsets are multiples of 7, so the weekday must not change. They run from October 2023
    // to March 2028 and so cross the leap days of 2024 and 2028.
    for (int d = -798; d < 800; d += 7) {
        const Date date = daily::addDays({2026, 1, 1}, d);
        EXPECT_EQ(daily::daysSinceEpoch(date), daily::daysSinceEpoch({2026, 1, 1}) + d);
        EXPECT_EQ(daily::weekday(date), daily::weekday({2026, 1, 1}));
    }
}

TEST(DailyDeal, TheSameDateGivesTheSameDealAndAnotherDateAnother) {
    const daily::DailyDeal a = daily::makeDailyDeal({2026, 12, 25});
    const daily::DailyDeal b = daily::makeDailyDeal({2026, 12, 25});
    EXPECT_EQ(a.levelText, b.levelText);
    EXPECT_EQ(a.shuffle, b.shuffle);
    EXPECT_EQ(a.levelIndex, b.levelIndex);
    EXPECT_EQ(a.par, b.par);
    EXPECT_EQ(solver::toJson(daily::solverDeal(a)), solver::toJson(daily::solverDeal(b)));
    // Each of these differs from the first date in one part only, the day, the year or the month,
    // so leaving any of the three out of the deal's making would show up here.
    for (const Date other : {Date{2026, 12, 26}, Date{2025, 12, 25}, Date{2026, 11, 25}}) {
        const daily::DailyDeal c = daily::makeDailyDeal(other);
        EXPECT_NE(a.levelText, c.levelText) << daily::toString(other);
        EXPECT_NE(solver::toJson(daily::solverDeal(a)), solver::toJson(daily::solverDeal(c)));
    }
}

// The board the play screen deals is the one the solver proved: the solver's line, played on
// it by the board's rules, ends with the par.
TEST(DailyDeal, TheBoardDealtPlaysTheSolversLineToThePar) {
    for (const Date date : {Date{2026, 12, 25}, Date{2027, 3, 1}, Date{2028, 2, 29}}) {
        const daily::DailyDeal deal = daily::makeDailyDeal(date);
        ASSERT_TRUE(deal.proven) << daily::toString(date);
        const daily::BoardDeal dealt = daily::boardDeal(deal);
        // The sword draw comes from the deal instead of chance. Another value could plant the
        // sword differently, and the solver's moves would no longer fit the board.
        Board board = Board::deal(dealt.deal, [&] { return dealt.swordDraw; });
        for (const int move : deal.solution) {
            const Board::Events events =
                move == solver::kDraw ? board.draw() : board.playTable(board.tableCard(move));
            // A move that brings no events had no effect. The test stops there, because the moves
            // after it would be played on a different position.
            ASSERT_FALSE(events.empty()) << daily::toString(date) << ": move " << move;
        }
        // The solver's line may end with the game still open. Giving up closes it, so that score
        // and cards left are compared at the end of a game.
        if (!board.hasEnded()) {
            board.giveUp();
        }
        EXPECT_EQ(board.cardsLeft(), deal.parCardsLeft) << daily::toString(date);
        EXPECT_EQ(board.score(), deal.par) << daily::toString(date);
    }
}

TEST(DailyDeal, EveryDayOfASampleYearIsProvenWinnable) {
    std::vector<Date> days;
    for (Date date{2027, 1, 1}; date.year == 2027; date = daily::addDays(date, 1)) {
        days.push_back(date);
    }
    // The days are independent: a few threads share them.
    std::vector<daily::DailyDeal> deals(days.size());
    // Each `next++` hands out an index once, so no two workers write the same element and `deals`
    // needs no lock. It also must not be resized while they run.
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    // `hardware_concurrency` may return 0 when the count is unknown; the clamp still gives one
    // worker then, and at most four.
    for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++t) {
        workers.emplace_back([&] {
            for (size_t i = next++; i < days.size(); i = next++) {
                deals[i] = daily::makeDailyDeal(days[i]);
            }
        });
    }
    // Joining comes before the checks, so the results are complete when read. A thread still
    // joinable at its destruction would also end the program.
    for (std::thread& w : workers) {
        w.join();
    }
    for (size_t i = 0; i < days.size(); ++i) {
        EXPECT_TRUE(deals[i].proven) << daily::toString(days[i]);
        EXPECT_TRUE(rules::isWin(deals[i].parCardsLeft)) << daily::toString(days[i]);
        EXPECT_GT(deals[i].par, 0) << daily::toString(days[i]);
    }
}

// The deal is made on a thread of its own while the asker goes on; asked again, it is the same.
TEST(DailyDeals, MakesEachDateOnceOffTheAskersThread) {
    daily::DailyDeals& deals = daily::DailyDeals::instance();
    const Date date{2026, 12, 24};
    deals.request(date);
    // The second request must not produce a second deal or disturb the first.
    deals.request(date);
    const daily::DailyDeal* found = nullptr;
    // `find` gives null until the deal is ready, so the loop waits by yielding to other threads.
    while ((found = deals.find(date)) == nullptr) {
        std::this_thread::yield();
    }
    // Comparing addresses shows that `get` hands out the stored deal itself and not an equal one
    // made anew.
    EXPECT_EQ(&deals.get(date), found);
    EXPECT_EQ(found->levelText, daily::makeDailyDeal(date).levelText);
    EXPECT_TRUE(found->proven);
}

}  // namespace
