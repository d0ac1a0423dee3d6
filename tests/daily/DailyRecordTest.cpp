/*
 * Exercises the record of days won, which is kept as JSON text under one key of a store opened in
 * memory. The first test writes through recordDayWon and reads back both through loadDaysWon and
 * as raw text. The second feeds damaged text to parseDaysWon alone, then takes a damaged store
 * through load, record and load again.
 */
#include "daily/DailyRecord.h"

#include <gtest/gtest.h>

#include "engine/storage/LocalStorage.h"

namespace {

using daily::Date;
using daily::DayResult;

TEST(DailyRecord, KeepsTheFirstWinOfADayAndNoLaterOne) {
    mf::LocalStorage store;
    store.open(":memory:");
    EXPECT_TRUE(daily::loadDaysWon(store).empty());

    const Date christmas{2026, 12, 25};
    EXPECT_TRUE(daily::recordDayWon(store, christmas, {1200, 1, 2}));
    // A replay that does better changes nothing.
    EXPECT_FALSE(daily::recordDayWon(store, christmas, {5000, 3, 0}));
    EXPECT_TRUE(daily::recordDayWon(store, {2026, 12, 1}, {900, 2, 1}));

    const daily::DaysWon days = daily::loadDaysWon(store);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days.at(christmas), (DayResult{1200, 1, 2}));
    // The days are written in date order: 1 December stands first although it was recorded second.
    EXPECT_EQ(store.get("daily").value_or(""),
              "{\"2026-12-01\":{\"score\":900,\"stars\":2,\"cardsLeft\":1},"
              "\"2026-12-25\":{\"score\":1200,\"stars\":1,\"cardsLeft\":2}}");
}

TEST(DailyRecord, ReadsABrokenValueAsFarAsItGoesAndWritesItAnewOnTheNextWin) {
    const struct {
        const char* text;
        size_t kept;
    } cases[] = {
        {"", 0},
        {"not json", 0},
        {"[1, 2]", 0},
        {"{\"2026-12-25\": 7}", 0},
        {"{\"2026-02-30\": {\"score\": 1, \"stars\": 1, \"cardsLeft\": 2}}", 0},
        {"{\"2026-12-25\": {\"score\": -4, \"stars\": 1, \"cardsLeft\": 2}}", 0},
        {"{\"2026-12-25\": {\"score\": 10, \"stars\": 4, \"cardsLeft\": 2}}", 0},
        {"{\"2026-12-25\": {\"score\": 10, \"stars\": 1, \"cardsLeft\": 9}}", 0},
        {"{\"2026-12-25\": {\"score\": 1e400, \"stars\": 1, \"cardsLeft\": 2}}", 0},
        {"{\"2026-12-25\": {\"score\": 10, \"stars\": 3, \"cardsLeft\": 0},"
         " \"tomorrow\": {\"score\": 10, \"stars\": 3, \"cardsLeft\": 0}}",
         1},
    };
    for (const auto& c : cases) {
        std::string problems;
        EXPECT_EQ(daily::parseDaysWon(c.text, &problems).size(), c.kept) << c.text;
        // A day that is kept does not silence the report: the last case keeps one and must still
        // name a problem.
        EXPECT_FALSE(problems.empty()) << c.text;
    }
    mf::LocalStorage store;
    store.open(":memory:");
    // Valid brackets, but 300,000 deep: a parser that recursed once per bracket could run out of
    // stack here.
    store.set("daily", std::string(300000, '[') + std::string(300000, ']'));
    EXPECT_TRUE(daily::loadDaysWon(store).empty());
    EXPECT_TRUE(daily::recordDayWon(store, {2026, 12, 25}, {10, 3, 0}));
    EXPECT_EQ(daily::loadDaysWon(store).size(), 1u);
}

}  // namespace
