#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/base/Signals.h"
#include "engine/storage/LocalStorage.h"
#include "progress/Accessibility.h"
#include "progress/LevelStorage.h"
#include "progress/Statistics.h"

// The player's lasting state: gold, the two stock tools, the sound and music switches, the
// rating, the map's scroll position, the swords held and the level records. Read once from
// "data.db" in the writable directory when the store is made; every change is written through
// at once, in the call that makes it. Reached through `mf::Singleton<UserData>`.
//
// Stored as text under the keys "gold", "remove", "refresh", "sound", "music", "rate",
// "scrollx" (decimal integers), "sword" (ascending numbers separated by one space) and "lvls"
// (the level-record document), and "stats" (the statistics, written with every change of them).
class UserData {
public:
    // Opens the store at the writable path's "data.db" and reads every value.
    UserData();
    // Opens the store at `path` instead (tools and tests).
    explicit UserData(const std::string& path);
    ~UserData();
    UserData(const UserData&) = delete;
    UserData& operator=(const UserData&) = delete;

    // Each emitted with the new count after every change of it.
    mf::Signal<void(int)> goldChanged;
    mf::Signal<void(int)> removeChanged;
    mf::Signal<void(int)> refreshChanged;
    // Emitted after every change of the accessibility choices.
    mf::Signal<void()> accessChanged;

    int32_t _gold = 0;
    int32_t _remove = 0;
    int32_t _refresh = 0;
    int32_t _soundOff = 0;  // 1: sound effects off
    int32_t _musicOff = 0;  // 1: music off
    int32_t _rate = 0;      // 1: the player has rated the app
    std::set<int32_t> _swords;
    std::unique_ptr<LevelStorage> _levelStorage;

    // The stored integer of `key` (its leading integer; 0 when the text does not start with
    // one), or `defaultValue` when the key is missing.
    int getIntValue(const std::string& key, int defaultValue);

    void SetGold(int value);
    // Both also count the gold in the statistics (earned, spent).
    void AddGold(int n);
    // No check against going below zero: callers check `_gold` first.
    void UseGold(int n);

    void SetRemove(int value);
    void AddRemove(int n) { SetRemove(_remove + n); }
    void DelRemove();
    void SetRefresh(int value);
    void AddRefresh(int n) { SetRefresh(_refresh + n); }
    void DelRefresh();

    void SetSoundOff(int off);
    void SetMusicOff(int off);
    // The accessibility choices, read once at start (keys "fourColour", "largeIndex", "shapes",
    // "leftHanded", "animSpeed", "reducedMotion", "showPlayable").
    const Accessibility& access() const { return _access; }
    // Stores the choices that changed and announces them.
    void SetAccess(const Accessibility& access);
    // Records the rating; the first rating pays 500 gold, later ones do nothing.
    void SetRate(int value);

    // The map's scroll position, kept in the store only (written every frame the map shows,
    // from the store's background connection a moment later).
    void SetScrollX(int x);
    int GetScrollX();

    int GetUnlockLevel() const { return _levelStorage->GetUnlockLevel(); }
    LevelProgress GetLevelData(int level) const { return _levelStorage->GetLevelData(level); }
    MapBtnState GetLevelState(int level) const { return GetLevelData(level).state; }
    // Records a won level: stars and score each keep their best.
    void SetLevelData(int level, int star, int record);
    // Opens a tenth level bought with gold.
    void SetUnlock(int level);

    void AddSword(int number);
    void DelSword(int number);
    const std::set<int32_t>& GetSwords() const { return _swords; }
    void flushSword();
    // The swords of a stored "sword" text: its leading run of numbers, up to the first word that
    // is not one; and the text that stores a set of them.
    static std::set<int32_t> parseSwords(const std::string& text);
    static std::string swordsText(const std::set<int32_t>& swords);

    // The statistics; a game is recorded at its first move and at its end (won, lost or left).
    const Statistics& GetStats() const { return _stats; }
    void RecordGameStart(int level);
    void RecordGameEnd(const GameEnd& end);

    // The store itself (tests and tools).
    mf::LocalStorage& storage() { return _storage; }

private:
    void load(const std::string& path);
    void setInt(const char* key, int value);
    void storeLevels();
    void storeStats();

    mf::LocalStorage _storage;
    Statistics _stats;
    Accessibility _access;
    std::optional<int> _storedScrollX;  // what this store last wrote under "scrollx"
};
