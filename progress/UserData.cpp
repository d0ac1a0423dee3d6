#include "progress/UserData.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace {

// The leading integer of a stored text, as the C library reads it (leading blanks and a sign
// allowed), limited to the 32-bit range; 0 when the text does not start with a number.
int leadingInt(const std::string& text) {
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) {
        return INT32_MAX;
    }
    if (v < INT32_MIN) {
        return INT32_MIN;
    }
    return int(v);
}

std::string defaultPath() {
    std::string dir = mf::FileUtils::getInstance()->getWritablePath();
    if (dir.empty() || dir.back() != '/') {
        dir += '/';
    }
    return dir + "data.db";
}

}  // namespace

UserData::UserData() {
    load(defaultPath());
}

UserData::UserData(const std::string& path) {
    load(path);
}

UserData::~UserData() = default;

void UserData::load(const std::string& path) {
    _storage.open(path);
    _gold = getIntValue("gold", 500);
    _remove = getIntValue("remove", 10);
    _refresh = getIntValue("refresh", 10);
    _soundOff = getIntValue("sound", 0);
    _musicOff = getIntValue("music", 0);
    _rate = getIntValue("rate", 0);
    _access = Accessibility::load(_storage);

    std::string levels;
    if (!_storage.get("lvls", levels)) {
        mf::log("UserData parse level error.");
        levels.clear();
    }
    _levelStorage = std::make_unique<LevelStorage>(levels);
    if (_levelStorage->fellBackToDefault()) {
        // The unusable text stays in the store beside the new records, never lost.
        const std::string key = "lvls.unusable." + std::to_string(mf::clock::nowSeconds());
        _storage.set(key, levels);
        mf::log("UserData: the unusable level records are kept under %s", key.c_str());
        storeLevels();
    }

    std::string stats;
    if (_storage.get("stats", stats)) {
        _stats = Statistics(stats);
        if (!_stats.usable()) {
            // Kept beside the fresh statistics, never overwritten.
            const std::string key = "stats.unusable." + std::to_string(mf::clock::nowSeconds());
            _storage.set(key, stats);
            mf::log("UserData: the unusable statistics are kept under %s", key.c_str());
        }
    }

    std::string swords;
    if (_storage.get("sword", swords)) {
        _swords = parseSwords(swords);
    }
}

int UserData::getIntValue(const std::string& key, int defaultValue) {
    std::string text;
    if (!_storage.get(key, text)) {
        return defaultValue;
    }
    return leadingInt(text);
}

void UserData::setInt(const char* key, int value) {
    _storage.set(key, std::to_string(value));
}

void UserData::SetGold(int value) {
    _gold = value;
    setInt("gold", value);
    goldChanged.emit(value);
}

void UserData::AddGold(int n) {
    SetGold(_gold + n);
    if (n > 0) {
        _stats.addGoldEarned(n);
        storeStats();
    }
}

void UserData::UseGold(int n) {
    SetGold(_gold - n);
    if (n > 0) {
        _stats.addGoldSpent(n);
        storeStats();
    }
}

void UserData::RecordGameStart(int level) {
    _stats.gameStarted(level);
    storeStats();
}

void UserData::RecordGameEnd(const GameEnd& end) {
    _stats.gameEnded(end);
    storeStats();
}

void UserData::storeStats() {
    _storage.set("stats", _stats.text());
}

void UserData::SetRemove(int value) {
    _remove = value;
    setInt("remove", value);
    removeChanged.emit(value);
}

void UserData::DelRemove() {
    if (_remove < 1) {
        mf::log("UserData::DelRemove _remove = %d", _remove);
        return;
    }
    SetRemove(_remove - 1);
}

void UserData::SetRefresh(int value) {
    _refresh = value;
    setInt("refresh", value);
    refreshChanged.emit(value);
}

void UserData::DelRefresh() {
    if (_refresh < 1) {
        mf::log("UserData::DelRefresh _refresh = %d", _refresh);
        return;
    }
    SetRefresh(_refresh - 1);
}

void UserData::SetSoundOff(int off) {
    _soundOff = off;
    setInt("sound", off);
}

void UserData::SetMusicOff(int off) {
    _musicOff = off;
    setInt("music", off);
}

void UserData::SetAccess(const Accessibility& access) {
    if (access == _access) {
        return;
    }
    access.store(_storage, _access);
    _access = access;
    accessChanged.emit();
}

void UserData::SetRate(int value) {
    // Any rating already recorded keeps the reward from being paid again; recording "not
    // rated" (0) pays nothing.
    if (_rate != 0) {
        return;
    }
    _rate = value;
    if (value != 0) {
        AddGold(500);
    }
    setInt("rate", value);
}

void UserData::SetScrollX(int x) {
    // The map calls this every frame, mostly with the position it stored the frame before;
    // skipping those writes keeps the store's log small enough to be folded back between frames.
    // The write itself goes to the store's background connection: under a busy disk it can
    // take tens of milliseconds, which no frame can spare, and a scroll position lost in a
    // crash costs the player nothing.
    if (_storedScrollX == x) {
        return;
    }
    _storage.setSoon("scrollx", std::to_string(x));
    _storedScrollX = x;
}

int UserData::GetScrollX() {
    return getIntValue("scrollx", 0);
}

void UserData::storeLevels() {
    const std::optional<std::string> text = _levelStorage->GetJsonString();
    if (!text) {
        mf::log("UserData: the level records were not stored; the last stored ones are kept");
        return;
    }
    _storage.set("lvls", *text);
}

void UserData::SetLevelData(int level, int star, int record) {
    mf::log("UserData::SetLevelData level = %d, star = %d, record = %d", level, star, record);
    if (star < 0 || star > 3) {
        // A state outside the passed ones would make the whole record text unreadable.
        mf::log("UserData::SetLevelData star %d is not 0 to 3", star);
        star = std::clamp(star, 0, 3);
    }
    const LevelProgress current = _levelStorage->GetLevelData(level);
    const int state = star + 3;
    if (state <= int(current.state) && current.score >= record) {
        return;
    }
    _levelStorage->SetLevelData(level, MapBtnState(std::max(state, int(current.state))),
                                std::max(current.score, record));
    storeLevels();
}

void UserData::SetUnlock(int level) {
    if (level < _levelStorage->GetUnlockLevel()) {
        // The level has a record already; opening it again would undo a pass.
        mf::log("UserData::SetUnlock level %d is open already", level);
        return;
    }
    _levelStorage->SetLevelData(level, Open, 0);
    storeLevels();
}

void UserData::AddSword(int number) {
    _swords.insert(number);
    flushSword();
}

void UserData::DelSword(int number) {
    _swords.erase(number);
    flushSword();
}

std::set<int32_t> UserData::parseSwords(const std::string& text) {
    std::set<int32_t> out;
    std::istringstream in(text);
    int32_t number = 0;
    while (in >> number) {
        out.insert(number);
    }
    return out;
}

std::string UserData::swordsText(const std::set<int32_t>& swords) {
    std::string text;
    for (int32_t n : swords) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(n);
    }
    return text;
}

void UserData::flushSword() {
    _storage.set("sword", swordsText(_swords));
}
