#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A calendar day of the proleptic Gregorian calendar, the day of a daily deal.
namespace daily {

struct Date {
    int year = 2000;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to the month's length
    auto operator<=>(const Date&) const = default;
};

// Reads "YYYY-MM-DD": four digits of a year from 1, two of a month and two of a day that the
// month has, nothing before or after; nullopt for anything else.
std::optional<Date> parseDate(const std::string& text);
// The same form, "YYYY-MM-DD".
std::string toString(const Date& date);

bool isLeapYear(int year);
int daysInMonth(int year, int month);
// Days since 1970-01-01 (negative before it).
int64_t daysSinceEpoch(const Date& date);
// The weekday, 0 for Monday to 6 for Sunday.
int weekday(const Date& date);
// The day `days` after `date` (before it when negative).
Date addDays(const Date& date, int days);

// The local calendar day at `seconds` of the wall clock (seconds since the epoch).
Date localDate(int64_t seconds);
// Today, by the engine's clock (pinned with --clock) in local time.
Date today();

// A stable hash of the date's "YYYY-MM-DD" text (32-bit FNV-1a): the same on every platform.
uint32_t dateHash(const Date& date);

}  // namespace daily
