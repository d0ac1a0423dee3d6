/*
 * Keeps the level records in one JSON document whose shape is checked on construction, so that the
 * later methods can index it directly. Text that does not parse or has the wrong shape is replaced
 * as a whole by the default document. Reading past the last record derives a state instead, and
 * writing changes a record or adds the next one. Changes stay in memory; a caller gets them as
 * text from GetJsonString.
 */
#include "progress/LevelStorage.h"

#include <cstddef>

#include "engine/base/Json.h"
#include "engine/base/Log.h"

namespace {

// The records are three levels deep; anything kept beside them is allowed a few more. Deeper
// text would parse (the parser is iterative) but writing it back recurses once per level.
constexpr size_t kMaxDepth = 32;

// Why the document is not of the stored shape, or "" when it is.
std::string shapeError(const rapidjson::Document& doc) {
    if (!doc.IsObject()) {
        return "the root is not an object";
    }
    // (Members are looked up with HasMember and [] rather than by comparing iterators, which
    // this RapidJSON's iterators make ambiguous under C++20 for some compilers.)
    if (!doc.HasMember("lvls") || !doc["lvls"].IsArray()) {
        return "\"lvls\" is not a list";
    }
    const rapidjson::Value& lvls = doc["lvls"];
    // An empty list would leave even the first level without a record, so it is refused and the
    // default takes its place.
    if (lvls.Empty()) {
        return "\"lvls\" is empty";
    }
    rapidjson::SizeType i = 0;
    for (const auto& record : lvls.GetArray()) {
        if (!record.IsObject()) {
            return "record " + std::to_string(i) + " is not an object";
        }
        if (!record.HasMember("score") || !record["score"].IsInt() || !record.HasMember("stat") ||
            !record["stat"].IsInt()) {
            return "record " + std::to_string(i) + " lacks an integer score or stat";
        }
        const int s = record["stat"].GetInt();
        // The accepted states are 2 to 6. Locked and GoldLocked (0 and 1) are not stored states,
        // and one such record makes the whole document unusable, not just itself.
        if (s < Open || s > Passed3) {
            return "record " + std::to_string(i) + " has the state " + std::to_string(s);
        }
        ++i;
    }
    return "";
}

int intMember(const rapidjson::Value& record, const char* name) {
    return record.HasMember(name) && record[name].IsInt() ? record[name].GetInt() : 0;
}

}  // namespace

LevelStorage::LevelStorage(const std::string& text) {
    // Empty text is a first start and not a failure, so _fellBack stays false.
    if (text.empty()) {
        setDefaultLevelData();
        return;
    }
    const mf::json::ParseResult parsed = mf::json::parse(text, _doc, false, kMaxDepth);
    if (!parsed) {
        mf::log("LevelStorage::LevelStorage parse fail: %s", parsed.message.c_str());
        _fellBack = true;
        setDefaultLevelData();
        return;
    }
    const std::string why = shapeError(_doc);
    if (!why.empty()) {
        mf::log("LevelStorage: the stored level records are not usable (%s); starting from level 1",
                why.c_str());
        _fellBack = true;
        setDefaultLevelData();
    }
}

void LevelStorage::setDefaultLevelData() {
    // This drops whatever the document held, so nothing of a rejected text remains beside the new
    // records.
    _doc.SetObject();
    auto& a = _doc.GetAllocator();
    rapidjson::Value lvls(rapidjson::kArrayType);
    rapidjson::Value first(rapidjson::kObjectType);
    first.AddMember("score", 0, a);
    first.AddMember("stat", int(Open), a);
    // PushBack and AddMember move their value, so first and lvls are null after being added and
    // hold nothing to read.
    lvls.PushBack(first, a);
    _doc.AddMember("lvls", lvls, a);
}

const rapidjson::Value& LevelStorage::records() const {
    return _doc["lvls"];
}

rapidjson::Value& LevelStorage::records() {
    return _doc["lvls"];
}

std::optional<std::string> LevelStorage::GetJsonString() const {
    std::string text;
    if (!mf::json::write(_doc, text)) {
        mf::log("LevelStorage: the level records cannot be written as JSON");
        return std::nullopt;
    }
    return text;
}

int LevelStorage::GetUnlockLevel() const {
    return int(records().Size());
}

LevelProgress LevelStorage::GetLevelData(int level) const {
    const rapidjson::Value& lvls = records();
    const int n = int(lvls.Size());
    LevelProgress p;
    if (level < 0) {
        return p;
    }
    if (level < n) {
        const rapidjson::Value& record = lvls[rapidjson::SizeType(level)];
        p.state = MapBtnState(intMember(record, "stat"));
        p.score = intMember(record, "score");
        return p;
    }
    if (level == n) {
        // Only the level right after the last record can open, and it needs a star on the one
        // before: state 3 (Passed0) keeps it locked, 4 opens it.
        const bool previousStarred =
            n == 0 || intMember(lvls[rapidjson::SizeType(n - 1)], "stat") > Passed0;
        p.state = previousStarred ? Open : Locked;
    }
    // This comes last so that it overrides Open: with nine records, level 9 is GoldLocked even
    // when level 8 has stars. Levels further on, such as 19, get the same state.
    if (checkLockLevel(level)) {
        p.state = GoldLocked;
    }
    return p;
}

void LevelStorage::SetLevelData(int level, MapBtnState state, int score) {
    rapidjson::Value& lvls = records();
    const int n = int(lvls.Size());
    // A level equal to n is let through as the next record. With 5 records, level 5 is appended,
    // while 6 would leave a gap and is refused.
    if (level < 0 || level > n) {
        mf::log("LevelStorage::SetLevelData set lvl failed, lvl = %d", level);
        return;
    }
    auto& a = _doc.GetAllocator();
    if (level < n) {
        rapidjson::Value& record = lvls[rapidjson::SizeType(level)];
        // The old values are not compared, so a caller that wants to keep the better score must
        // check before calling. Indexing by name relies on both members being present, as
        // shapeError made sure.
        record["stat"].SetInt(int(state));
        record["score"].SetInt(score);
        return;
    }
    rapidjson::Value record(rapidjson::kObjectType);
    record.AddMember("score", score, a);
    record.AddMember("stat", int(state), a);
    lvls.PushBack(record, a);
}
