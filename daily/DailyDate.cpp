/*
 * Converts between calendar dates, their text and a running day number, and derives weekdays and
 * hashes from these. Date arithmetic goes through the day number: addDays turns a date into days,
 * shifts it and converts back, so month ends and leap years need no special case. Both directions
 * share the same 400-year eras and the offset 719468, and must change together.
 */
#include "daily/DailyDate.h"

#include <cstdio>
#include <ctime>

#include "engine/base/Clock.h"

namespace daily {

namespace {

// Reads `count` digits of `text` from `at`; -1 when one is not a digit.
int digits(const std::string& text, size_t at, size_t count) {
    int value = 0;
    // The range must lie within the text; parseDate checks the length of 10 before it calls this.
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && isLeapYear(year) ? 29 : kLengths[month - 1];
}

std::optional<Date> parseDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    Date d;
    d.year = digits(text, 0, 4);
    d.month = digits(text, 5, 2);
    d.day = digits(text, 8, 2);
    // An unreadable or impossible month has 0 days, so the day test refuses it too.
    if (d.year < 1 || d.day < 1 || d.day > daysInMonth(d.year, d.month)) {
        return std::nullopt;
    }
    return d;
}

std::string toString(const Date& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// The count of days from the civil date, with March as the first month of the year so that
// the leap day falls last.
int64_t daysSinceEpoch(const Date& date) {
    // January and February count as the end of the year before.
    const int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    // Subtracting 399 makes the division round down for negative years: -1 belongs to era -1, not
    // 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t m = date.month > 2 ? date.month - 3 : date.month + 9;
    // Months from March on follow a pattern of 153 days in five: May has m = 2, and 308 / 5 = 61,
    // the days of March and April.
    const int64_t dayOfYear = (153 * m + 2) / 5 + date.day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era has 146097 days, and 719468 is the day number of 1970-01-01 counted from 1 March of
    // year 0, so that date gives 0.
    return era * 146097 + dayOfEra - 719468;
}

int weekday(const Date& date) {
    // 1970-01-01 was a Thursday (3 with Monday as 0).
    const int64_t w = (daysSinceEpoch(date) + 3) % 7;
    // The remainder of a negative number is negative in C++: day -4 gives -1, which becomes 6, a
    // Sunday.
    return static_cast<int>(w < 0 ? w + 7 : w);
}

Date addDays(const Date& date, int days) {
    const int64_t z = daysSinceEpoch(date) + days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t m = (5 * dayOfYear + 2) / 153;
    Date d;
    d.day = static_cast<int>(dayOfYear - (153 * m + 2) / 5 + 1);
    d.month = static_cast<int>(m < 10 ? m + 3 : m - 9);
    d.year = static_cast<int>(yearOfEra + era * 400 + (d.month <= 2 ? 1 : 0));
    return d;
}

Date localDate(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) {
        // Without a local conversion the day is counted in UTC.
        return addDays(Date{1970, 1, 1}, static_cast<int>(seconds / 86400));
    }
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

Date today() {
    return localDate(mf::clock::nowSeconds());
}

// makeDailyDeal seeds its draws with this value, so a change to the text form or the constants
// would change each day's deal.
uint32_t dateHash(const Date& date) {
    uint32_t h = 2166136261u;
    for (const char c : toString(date)) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace daily
