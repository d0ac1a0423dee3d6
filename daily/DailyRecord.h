#pragma once

#include <map>
#include <optional>
#include <string>

#include "daily/DailyDate.h"
#include "engine/storage/LocalStorage.h"

// The days won, kept in the store under "daily" as one JSON object: a member per day won,
// named by its date, holding the first win's result,
//   {"2026-12-25": {"score": 1840, "stars": 2, "cardsLeft": 1}, ...}
// A daily deal may be played again, but only its first win is kept: a later finish, better or
// worse, changes nothing. A value that does not read that way is logged and read as no day won;
// a member that does not is logged and left out; the next win writes the object anew.
namespace daily {

struct DayResult {
    int score = 0;
    int stars = 0;
    int cardsLeft = 0;
    bool operator==(const DayResult&) const = default;
};
using DaysWon = std::map<Date, DayResult>;

// Reads the value of "daily"; `problems` (when given) receives a line for each part left out.
DaysWon parseDaysWon(const std::string& text, std::string* problems = nullptr);
std::string daysWonText(const DaysWon& days);

// Main thread only.
DaysWon loadDaysWon(const mf::LocalStorage& store);
// Records the first win of `date`: true when it was written, false when the day was won before
// (nothing changes then).
bool recordDayWon(mf::LocalStorage& store, const Date& date, const DayResult& result);

}  // namespace daily
