#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>

// The state of one level on the map. Only Open and the passed states are ever stored; Locked
// and GoldLocked are derived for levels without a record.
enum MapBtnState : int32_t {
    Locked = 0,
    GoldLocked = 1,  // a tenth level (index 9, 19, ...) without a record: opened with gold
    Open = 2,
    Passed0 = 3,  // passed with state - 3 stars
    Passed1 = 4,
    Passed2 = 5,
    Passed3 = 6,
};

// A level's best score and state.
struct LevelProgress {
    int32_t score = 0;
    MapBtnState state = Locked;
};

// The player's records through the levels (indexes from 0), as one JSON document:
// {"lvls":[{"score":S,"stat":T}, ...]}, element i the record of level i. The records are a
// dense prefix: a record is only ever added right after the last one, and never removed.
class LevelStorage {
public:
    // From the stored text; empty text (nothing stored yet) gives the default document, and so
    // does text that is not JSON or not of the document's shape (logged).
    explicit LevelStorage(const std::string& text);

    // Level 0 open with score 0, nothing else.
    void setDefaultLevelData();
    // The compact JSON text of the document; nothing (logged) when it could not be written,
    // so that no caller ever stores a cut-off text in place of the records.
    std::optional<std::string> GetJsonString() const;
    // Whether `level` is a tenth level, opened with gold.
    bool checkLockLevel(int level) const { return (level + 1) % 10 == 0; }
    // The number of records.
    int GetUnlockLevel() const;
    // The stored record, or the derived state (score 0) of a level without one.
    LevelProgress GetLevelData(int level) const;
    // Overwrites the record of `level`, or appends it when `level` is the first level without
    // one; any other level is refused with a log line.
    void SetLevelData(int level, MapBtnState state, int score);

    // Whether the text given to the constructor was unusable and replaced by the default.
    bool fellBackToDefault() const { return _fellBack; }

private:
    // The "lvls" array; the document always has one (guaranteed by construction).
    const rapidjson::Value& records() const;
    rapidjson::Value& records();

    rapidjson::Document _doc;
    bool _fellBack = false;
};
