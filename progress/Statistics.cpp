/*
 * Turns the stored JSON text into counters, counts games and gold into them, and turns them back
 * into text. While reading, a bad member leaves its counter at the start value and is noted in one
 * `Problems`, which ends in a single log line. The counting methods change memory only, so their
 * caller has to store `text()` afterwards. Neither `gameStarted` nor `gameEnded` checks that the
 * other was called; calling one twice counts the game twice.
 */
#include "progress/Statistics.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>

#include "engine/base/Json.h"
#include "engine/base/Log.h"

namespace {

// The document is three levels deep; a little room is left for members kept beside it.
constexpr size_t kMaxDepth = 16;

// Adds without passing the 32-bit range: a counter that has grown that far stays there.
void addTo(int32_t& counter, int64_t n) {
    // The sum is made in 64 bits, so it cannot overflow before it is cut: 2147483647 + 1 stays
    // 2147483647.
    counter = int32_t(std::clamp<int64_t>(int64_t(counter) + n, 0, INT32_MAX));
}

// Collects what could not be read, so that a hostile file gives one log line, not thousands.
struct Problems {
    int count = 0;
    std::string first;
    void note(const std::string& what) {
        if (count++ == 0) {
            first = what;
        }
    }
};

// Reads the member `name` of `obj` into `out` when it is an integer of at least `lowest`;
// a missing member leaves `out` as it is, an unusable one is noted and leaves it too.
void readInt(const rapidjson::Value& obj, const char* name, int32_t& out, Problems& problems,
             const std::string& where, int32_t lowest = 0) {
    if (!obj.HasMember(name)) {
        return;
    }
    const rapidjson::Value& v = obj[name];
    // `IsInt` refuses fractions, texts and numbers beyond 32 bits, such as 3000000000, so `GetInt`
    // is called on fitting values only.
    if (!v.IsInt() || v.GetInt() < lowest) {
        problems.note(where + name);
        return;
    }
    out = v.GetInt();
}

// The level index a key of "levels" names: plain decimal digits of a level of the game.
std::optional<int> levelOfKey(const char* key, size_t length) {
    int level = -1;
    const char* end = key + length;
    const auto [ptr, ec] = std::from_chars(key, end, level);
    // A leading zero is refused, so "07" cannot name level 7 beside "7". The number must also fill
    // the whole key: "7a" fails, and so does "900", one past the last index, 899.
    if (ec != std::errc() || ptr != end || length == 0 || (length > 1 && key[0] == '0') ||
        level < 0 || level >= Statistics::kLevels) {
        return std::nullopt;
    }
    return level;
}

}  // namespace

Statistics::Statistics(const std::string& text) {
    if (text.empty()) {
        return;
    }
    rapidjson::Document doc;
    const mf::json::ParseResult parsed = mf::json::parse(text, doc, false, kMaxDepth);
    if (!parsed || !doc.IsObject()) {
        mf::log("Statistics: the stored statistics are not usable (%s); starting from none",
                parsed ? "the root is not an object" : parsed.message.c_str());
        // `UserData::load` asks for this flag and then puts the text aside under another key. The
        // counters still have their start values here.
        _usable = false;
        return;
    }
    Problems problems;
    readInt(doc, "games", games, problems, "");
    readInt(doc, "wins", wins, problems, "");
    readInt(doc, "streak", streak, problems, "");
    readInt(doc, "bestStreak", bestStreak, problems, "");
    readInt(doc, "goldEarned", goldEarned, problems, "");
    readInt(doc, "goldSpent", goldSpent, problems, "");
    readInt(doc, "cardsPlayed", cardsPlayed, problems, "");
    readInt(doc, "combos", combos, problems, "");
    readInt(doc, "bestCombo", bestCombo, problems, "");
    // A best streak that was missing, refused or too low is raised to the current one: streak 5
    // with a stored best of 3 gives 5.
    bestStreak = std::max(bestStreak, streak);
    if (doc.HasMember("levels")) {
        const rapidjson::Value& levels = doc["levels"];
        if (!levels.IsObject()) {
            problems.note("levels");
        } else {
            for (const auto& m : levels.GetObject()) {
                const std::string key(m.name.GetString(), m.name.GetStringLength());
                const std::optional<int> index =
                    levelOfKey(m.name.GetString(), m.name.GetStringLength());
                if (!index || !m.value.IsObject()) {
                    // A stored key can be long, so only its first 20 characters go into the
                    // message.
                    problems.note("levels." + key.substr(0, 20));
                    continue;
                }
                LevelStats s;
                const std::string where = "levels." + key + ".";
                readInt(m.value, "plays", s.plays, problems, where);
                readInt(m.value, "wins", s.wins, problems, where);
                readInt(m.value, "bestScore", s.bestScore, problems, where);
                readInt(m.value, "bestStars", s.bestStars, problems, where);
                // The lowest value taken is 0, so a stored -1 would be noted as bad; `text()`
                // therefore leaves this member out while it is -1.
                readInt(m.value, "fewestLeft", s.fewestLeft, problems, where);
                readInt(m.value, "hints", s.hints, problems, where);
                // Too many stars are noted but cut to 3, not dropped to 0, so the level keeps its
                // pass.
                if (s.bestStars > 3) {
                    problems.note(where + "bestStars");
                    s.bestStars = 3;
                }
                // Assigning the whole record means that the last of two equal keys wins, with
                // nothing mixed in from the first.
                _levels[*index] = s;
            }
        }
    }
    if (problems.count > 0) {
        mf::log("Statistics: %d stored values were not usable and start again (the first: %s)",
                problems.count, problems.first.c_str());
    }
}

void Statistics::gameStarted(int level) {
    if (level < 0 || level >= kLevels) {
        mf::log("Statistics: level %d is not a level of the game; not counted", level);
        return;
    }
    addTo(games, 1);
    addTo(_levels[level].plays, 1);
}

void Statistics::gameEnded(const GameEnd& end) {
    if (end.level < 0 || end.level >= kLevels) {
        mf::log("Statistics: level %d is not a level of the game; not counted", end.level);
        return;
    }
    LevelStats& s = _levels[end.level];
    // Stars alone do not make a win: a game left early with 2 stars still takes the other branch
    // and breaks the streak.
    const bool won = end.ended && end.stars >= 1;
    if (won) {
        addTo(wins, 1);
        addTo(s.wins, 1);
        addTo(streak, 1);
        bestStreak = std::max(bestStreak, streak);
        s.bestStars = std::max(s.bestStars, std::min(end.stars, 3));
        s.bestScore = std::max(s.bestScore, end.score);
    } else {
        streak = 0;
    }
    // Losses count here as well as wins, but games left early do not. The first end replaces -1
    // outright, because the minimum of -1 and 4 would stay -1.
    if (end.ended && end.cardsLeft >= 0) {
        s.fewestLeft = s.fewestLeft < 0 ? end.cardsLeft : std::min(s.fewestLeft, end.cardsLeft);
    }
    // Negative counts are taken as 0, so these totals can't go down.
    addTo(s.hints, std::max(end.hints, 0));
    addTo(cardsPlayed, std::max(end.cardsPlayed, 0));
    addTo(combos, std::max(end.combos, 0));
    bestCombo = std::max(bestCombo, end.bestCombo);
}

void Statistics::addGoldEarned(int n) {
    addTo(goldEarned, std::max(n, 0));
}

void Statistics::addGoldSpent(int n) {
    addTo(goldSpent, std::max(n, 0));
}

LevelStats Statistics::level(int index) const {
    // `find` adds no entry, so asking about an unplayed level does not put it into `levels()` or
    // the stored text.
    const auto it = _levels.find(index);
    return it == _levels.end() ? LevelStats{} : it->second;
}

int Statistics::winRate() const {
    if (games <= 0) {
        return 0;
    }
    // The product needs 64 bits once `wins` passes 21474836. The division rounds down, so 2 wins
    // in 3 games give 66, and the cap covers a stored text with more wins than games.
    return int(std::min<int64_t>(100, int64_t(wins) * 100 / games));
}

std::string Statistics::text() const {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    auto field = [&w](const char* name, int32_t value) {
        w.Key(name);
        w.Int(value);
    };
    w.StartObject();
    field("games", games);
    field("wins", wins);
    field("streak", streak);
    field("bestStreak", bestStreak);
    field("goldEarned", goldEarned);
    field("goldSpent", goldSpent);
    field("cardsPlayed", cardsPlayed);
    field("combos", combos);
    field("bestCombo", bestCombo);
    w.Key("levels");
    w.StartObject();
    // The map runs in ascending index order, so equal statistics give equal text.
    for (const auto& [index, s] : _levels) {
        const std::string key = std::to_string(index);
        w.Key(key.c_str(), rapidjson::SizeType(key.size()));
        w.StartObject();
        field("plays", s.plays);
        field("wins", s.wins);
        field("bestScore", s.bestScore);
        field("bestStars", s.bestStars);
        if (s.fewestLeft >= 0) {
            field("fewestLeft", s.fewestLeft);
        }
        field("hints", s.hints);
        w.EndObject();
    }
    w.EndObject();
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}
