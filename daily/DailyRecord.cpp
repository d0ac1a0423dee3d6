/*
 * Turns the stored value of the days won into a map and back, and adds one day at a time. Parsing
 * drops the parts that break a rule and lists them, loading logs that list, and recording loads
 * the map, adds the day if it is absent and writes the whole map back. No map is kept between
 * calls, so each load parses the stored text again.
 */
#include "daily/DailyRecord.h"

#include <rapidjson/document.h>

#include "engine/base/Json.h"
#include "engine/base/Log.h"

namespace daily {

namespace {

constexpr const char* kKey = "daily";

void note(std::string* problems, const std::string& line) {
    if (problems != nullptr) {
        *problems += line + "\n";
    }
}

// The integer member `name` of `v` in [lo, hi] into `out`; false when it is missing or is not.
bool readInt(const rapidjson::Value& v, const char* name, int lo, int hi, int& out) {
    // HasMember must come first, since rapidjson asserts when operator[] is asked for a member
    // that is missing.
    if (!v.HasMember(name) || !v[name].IsInt()) {
        return false;
    }
    const int value = v[name].GetInt();
    if (value < lo || value > hi) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

DaysWon parseDaysWon(const std::string& text, std::string* problems) {
    DaysWon days;
    rapidjson::Document doc;
    const mf::json::ParseResult parsed = mf::json::parse(text, doc);
    if (!parsed) {
        note(problems, "it is not JSON (" + parsed.message + ")");
        return days;
    }
    if (!doc.IsObject()) {
        note(problems, "it is not an object");
        return days;
    }
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        const std::optional<Date> date = parseDate(name);
        const rapidjson::Value& v = it->value;
        DayResult r;
        // The checks stop at the first failure, which may leave r half filled; it is dropped with
        // the member.
        if (!date || !v.IsObject() || !readInt(v, "score", 0, 1 << 30, r.score) ||
            !readInt(v, "stars", 1, 3, r.stars) || !readInt(v, "cardsLeft", 0, 2, r.cardsLeft)) {
            note(problems, "\"" + name.substr(0, 40) + "\" is not a day won");
            continue;
        }
        // A date named twice keeps its first member, as emplace leaves an existing key alone.
        days.emplace(*date, r);
    }
    return days;
}

std::string daysWonText(const DaysWon& days) {
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& a = doc.GetAllocator();
    for (const auto& [date, r] : days) {
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("score", r.score, a);
        entry.AddMember("stars", r.stars, a);
        entry.AddMember("cardsLeft", r.cardsLeft, a);
        // The date's text is a temporary, so the allocator copies it into the document; AddMember
        // then moves entry out.
        doc.AddMember(rapidjson::Value(toString(date).c_str(), a), entry, a);
    }
    std::string text;
    mf::json::write(doc, text);
    return text;
}

DaysWon loadDaysWon(const mf::LocalStorage& store) {
    std::string text;
    if (!store.get(kKey, text)) {
        return {};
    }
    std::string problems;
    DaysWon days = parseDaysWon(text, &problems);
    // The calendar reads the value at every turn: a broken one is told once.
    static std::string told;
    if (!problems.empty() && text != told) {
        told = text;
        // Drops the newline that note puts after each line; the list is not empty here.
        problems.pop_back();
        mf::log("UserData: the stored \"daily\" is read in part: %s", problems.c_str());
    }
    return days;
}

bool recordDayWon(mf::LocalStorage& store, const Date& date, const DayResult& result) {
    DaysWon days = loadDaysWon(store);
    if (!days.emplace(date, result).second) {
        return false;
    }
    return store.set(kKey, daysWonText(days));
}

}  // namespace daily
