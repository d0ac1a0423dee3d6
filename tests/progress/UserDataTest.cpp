/*
 * Checks that UserData loads its values from a store file, falls back on defaults for missing or
 * unusable ones, and writes changes back while it is still open. A typical test seeds raw texts,
 * opens a UserData on the same file, changes something, and then looks at the result three ways:
 * in the object, through a second connection with stored(), and in a UserData opened afresh. Log
 * lines and signals are compared too. Tables that need a fresh start for each case empty the
 * folder first, because the file otherwise carries values from one case to the next.
 */
#include "progress/UserData.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Signals.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/StoreFileFixture.h"

namespace fs = std::filesystem;

namespace {

// The inherited fixture supplies dir, file and lines; the helpers here go around UserData, so a
// test can plant texts that its setters would not write.
class UserDataTest : public mf::test::StoreFileFixture {
protected:
    // Writes raw items into the store file before a UserData reads it.
    void seed(const std::vector<std::pair<std::string, std::string>>& items) {
        mf::LocalStorage s;
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(s.open(file));
        for (const auto& [k, v] : items) {
            s.set(k, v);
        }
    }
    std::optional<std::string> stored(const std::string& key) {
        mf::LocalStorage s;  // a second connection sees only what was committed
        s.open(file);
        return s.get(key);
    }
    bool logged(const std::string& line) const {
        for (const auto& l : lines) {
            // The whole line has to match, so an expected message must be given in full.
            if (l == line) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(UserDataTest, AFreshInstallStartsFromTheDefaultsAndWritesNothing) {
    // The default constructor takes its folder from here, so this must come before the UserData is
    // made.
    mf::FileUtils::getInstance()->setWritablePath(dir);
    UserData u;  // the writable path's data.db
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(u._gold, 500);
    EXPECT_EQ(u._remove, 10);
    EXPECT_EQ(u._refresh, 10);
    EXPECT_EQ(u._soundOff, 0);
    EXPECT_EQ(u._musicOff, 0);
    EXPECT_EQ(u._rate, 0);
    EXPECT_EQ(u.GetScrollX(), 0);
    EXPECT_TRUE(u.GetSwords().empty());
    EXPECT_EQ(u.GetUnlockLevel(), 1);
    EXPECT_EQ(u.GetLevelState(0), Open);
    EXPECT_TRUE(logged("UserData parse level error."));
    // Defaults live in memory until a setter is called: reading them must not create keys, and the
    // missing level records are not written either.
    for (const char* key :
         {"gold", "remove", "refresh", "sound", "music", "rate", "scrollx", "sword", "lvls"}) {
        EXPECT_FALSE(stored(key).has_value()) << key;
    }
}

// The scroll position is left out because it is written from the background. Amounts build on the
// defaults, so AddGold(1) stores 501 and DelRemove stores 9. Gold has no floor: 30 less 50 is
// stored as -20. One star is stored as state 4, and SetUnlock(1) then appends an Open record for
// level 1.
TEST_F(UserDataTest, EverySetterWritesThroughAtOnce) {
    const struct {
        const char* name;
        std::function<void(UserData&)> change;
        const char* key;
        const char* text;
    } cases[] = {
        {"SetGold", [](UserData& u) { u.SetGold(1234); }, "gold", "1234"},
        {"AddGold", [](UserData& u) { u.AddGold(1); }, "gold", "501"},
        {"UseGold below zero", [](UserData& u) { u.SetGold(30), u.UseGold(50); }, "gold", "-20"},
        {"SetRemove", [](UserData& u) { u.SetRemove(3); }, "remove", "3"},
        {"AddRemove", [](UserData& u) { u.AddRemove(2); }, "remove", "12"},
        {"DelRemove", [](UserData& u) { u.DelRemove(); }, "remove", "9"},
        {"SetRefresh", [](UserData& u) { u.SetRefresh(0); }, "refresh", "0"},
        {"AddRefresh", [](UserData& u) { u.AddRefresh(5); }, "refresh", "15"},
        {"DelRefresh", [](UserData& u) { u.DelRefresh(); }, "refresh", "9"},
        {"SetSoundOff", [](UserData& u) { u.SetSoundOff(1); }, "sound", "1"},
        {"SetMusicOff", [](UserData& u) { u.SetMusicOff(1); }, "music", "1"},
        {"SetRate", [](UserData& u) { u.SetRate(1); }, "rate", "1"},
        {"AddSword", [](UserData& u) { u.AddSword(7); }, "sword", "7"},
        {"SetUnlock", [](UserData& u) { u.SetLevelData(0, 1, 5), u.SetUnlock(1); }, "lvls",
         R"({"lvls":[{"score":5,"stat":4},{"score":0,"stat":2}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the add and delete cases would start from what an earlier case stored.
        fs::remove_all(dir);
        fs::create_directories(dir);
        UserData u(file);
        c.change(u);
        EXPECT_EQ(stored(c.key), c.text);  // while the store is still open
        // Compares the other fields as well, so a setter that disturbed a neighbouring value in
        // the store would show up here.
        UserData reread(file);
        EXPECT_EQ(reread._gold, u._gold);
        EXPECT_EQ(reread._remove, u._remove);
        EXPECT_EQ(reread._refresh, u._refresh);
        EXPECT_EQ(reread._soundOff, u._soundOff);
        EXPECT_EQ(reread._musicOff, u._musicOff);
        EXPECT_EQ(reread._rate, u._rate);
        EXPECT_EQ(reread.GetSwords(), u.GetSwords());
        EXPECT_EQ(reread._levelStorage->GetJsonString(), u._levelStorage->GetJsonString());
    }
}

// Leading blanks and a sign are accepted, and reading stops at the first character that is not a
// decimal digit: "12abc" gives 12 and "0x1F" gives 0. Numbers beyond the range of int stop at its
// ends. A text without digits gives 0, not the default of 500 gold.
TEST_F(UserDataTest, StoredTextsAreReadByTheirLeadingInteger) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42},
        {"-7", -7},
        {"12abc", 12},
        {" 8", 8},
        {"abc", 0},
        {"", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"0x1F", 0},
        {"+5", 5},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        seed({{"gold", c.text}, {"scrollx", c.text}});
        UserData u(file);
        EXPECT_EQ(u._gold, c.value) << '"' << c.text << '"';
        EXPECT_EQ(u.GetScrollX(), c.value) << '"' << c.text << '"';
        // The fallback passed in applies when the key is absent; an empty text under an existing
        // key reads as 0 instead.
        EXPECT_EQ(u.getIntValue("missing", -3), -3);
    }
}

TEST_F(UserDataTest, AnUnchangedScrollPositionIsNotWrittenAgain) {
    // The map stores its position every frame, from the store's background connection (the
    // one setter that does not write through at once); a frame that did not move it adds
    // nothing to the store's log.
    UserData u(file);
    u.SetScrollX(-40);
    // The first write has to reach the log before its size is taken, or it would arrive later and
    // look like growth caused by the loop.
    u.storage().waitForCheckpoint();  // the position is written from the background
    const uintmax_t size = fs::file_size(file + "-wal");
    for (int frame = 0; frame < 100; ++frame) {
        u.SetScrollX(-40);
    }
    // A needless write would also be made in the background, so the size means nothing until that
    // work is done.
    u.storage().waitForCheckpoint();
    EXPECT_EQ(fs::file_size(file + "-wal"), size);
    u.SetScrollX(-41);
    EXPECT_EQ(u.GetScrollX(), -41) << "the position waiting to be written is read back";
    u.storage().waitForCheckpoint();
    EXPECT_GT(fs::file_size(file + "-wal"), size);
    EXPECT_EQ(stored("scrollx"), "-41");
    EXPECT_EQ(u.GetScrollX(), -41);
}

TEST_F(UserDataTest, SignalsAnnounceEveryChangeOfGoldAndTools) {
    // Being Trackable is what ties a connection to the label's lifetime. The label called late is
    // held by a pointer so that it can be destroyed between two signals; a slot still connected to
    // it would then be called on a dead object.
    struct Label : mf::Trackable {
        std::vector<int> seen;
        void sync(int v) { seen.push_back(v); }
    };
    UserData u(file);
    Label gold, remove, refresh;
    auto late = std::make_unique<Label>();
    u.goldChanged.connect(mf::slot(gold, &Label::sync));
    u.goldChanged.connect(mf::slot(*late, &Label::sync));
    u.removeChanged.connect(mf::slot(remove, &Label::sync));
    u.refreshChanged.connect(mf::slot(refresh, &Label::sync));

    u.AddGold(5);
    late.reset();  // a destroyed label is disconnected
    u.UseGold(10);
    u.SetRate(1);
    u.SetRate(1);  // already rated: no gold, no signal
    u.SetRemove(1);
    u.DelRemove();
    u.DelRemove();  // at 0: logged, nothing changes
    u.DelRefresh();
    u.SetSoundOff(1);  // no signal
    // From 500: 5 more is 505, 10 less is 495, and the rating adds 500 for 995. The second SetRate
    // and the second DelRemove leave no entry in these lists.
    EXPECT_EQ(gold.seen, (std::vector<int>{505, 495, 995}));
    EXPECT_EQ(remove.seen, (std::vector<int>{1, 0}));
    EXPECT_EQ(refresh.seen, (std::vector<int>{9}));
    EXPECT_TRUE(logged("UserData::DelRemove _remove = 0"));
    EXPECT_EQ(stored("remove"), "0");
    EXPECT_EQ(stored("gold"), "995");
    EXPECT_EQ(stored("rate"), "1");

    u.SetRefresh(0);
    lines.clear();
    u.DelRefresh();
    EXPECT_TRUE(logged("UserData::DelRefresh _refresh = 0"));
    // The 0 comes from SetRefresh(0); the refused DelRefresh announces nothing.
    EXPECT_EQ(refresh.seen, (std::vector<int>{9, 0}));
}

// The reward of 500 is tied to the stored rating going from 0 to 1, so neither a repeated call nor
// a restart pays it again.
TEST_F(UserDataTest, TheRatingRewardIsPaidOnce) {
    {
        UserData u(file);
        u.SetRate(0);  // not rated: nothing paid
        EXPECT_EQ(u._gold, 500);
        u.SetRate(1);
        EXPECT_EQ(u._gold, 1000);
        u.SetRate(1);
        EXPECT_EQ(u._gold, 1000);
    }
    UserData again(file);  // the rating is remembered across runs
    again.SetRate(1);
    EXPECT_EQ(again._gold, 1000);
    EXPECT_EQ(again._rate, 1);
}

// Stars and score are compared separately, so a game can improve one and leave the other. With
// 1500 points and one star stored, a game of two stars and 1000 points keeps 1500 and raises the
// state from 4 to 5. Seven stars count as three.
TEST_F(UserDataTest, WonLevelsKeepTheBestStarsAndScoreIndependently) {
    const struct {
        const char* before;  // the record of level 5
        int star, record;
        const char* after;
    } cases[] = {
        {R"({"score":1500,"stat":6})", 2, 1000, R"({"score":1500,"stat":6})"},
        {R"({"score":1500,"stat":4})", 2, 1000, R"({"score":1500,"stat":5})"},
        {R"({"score":800,"stat":6})", 2, 1000, R"({"score":1000,"stat":6})"},
        {R"({"score":0,"stat":2})", 3, 70, R"({"score":70,"stat":6})"},
        {R"({"score":0,"stat":2})", 7, 70, R"({"score":70,"stat":6})"},  // clamped, logged
    };
    // Puts five passed records in front, so that the given one lands at index 5. It builds both
    // the seeded and the expected text, which also shows that the other records are left alone.
    auto doc = [](const std::string& level5) {
        std::string s = R"({"lvls":[)";
        for (int i = 0; i < 5; ++i) {
            s += R"({"score":1,"stat":6},)";
        }
        return s + level5 + "]}";
    };
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        seed({{"lvls", doc(c.before)}});
        UserData u(file);
        u.SetLevelData(5, c.star, c.record);
        EXPECT_EQ(stored("lvls"), doc(c.after)) << c.before << " " << c.star;
        // The log carries the arguments as given: the clamped case is logged with star = 7, not 3.
        EXPECT_TRUE(logged("UserData::SetLevelData level = 5, star = " + std::to_string(c.star) +
                           ", record = " + std::to_string(c.record)));
    }
    // A level past the first without a record is refused by the records.
    UserData u(file);
    lines.clear();
    // The file still holds the six records of the last case, levels 0 to 5, so 6 is the next level
    // that can be added and 8 is refused.
    u.SetLevelData(8, 3, 10);
    EXPECT_TRUE(logged("LevelStorage::SetLevelData set lvl failed, lvl = 8"));
    EXPECT_EQ(u.GetUnlockLevel(), 6);
    // Opening a level that has a record would undo its pass.
    u.SetUnlock(5);
    EXPECT_EQ(u.GetLevelState(5), Passed3);
    u.SetUnlock(6);
    EXPECT_EQ(u.GetLevelState(6), Open);
}

// Adding a sword twice or removing an absent one changes nothing. The order is by number, so 3
// stands before 17, and removing the last sword leaves an empty text under the key.
TEST_F(UserDataTest, SwordsAreStoredInAscendingOrder) {
    {
        UserData u(file);
        u.AddSword(7);
        u.AddSword(7);
        u.AddSword(2);
        EXPECT_EQ(stored("sword"), "2 7");
        u.DelSword(2);
        u.DelSword(7);
        u.DelSword(9);
        EXPECT_EQ(stored("sword"), "");
        u.AddSword(42);
        u.AddSword(3);
        u.AddSword(17);
        EXPECT_EQ(stored("sword"), "3 17 42");
    }
    // Reading stops at the first word that is not a number, so "4 x 9" keeps the 4 and "x 4" gives
    // nothing. Any white space separates, and repeats fall together.
    const struct {
        const char* text;
        std::set<int32_t> swords;
    } cases[] = {
        {"4 x 9", {4}}, {"3 17 42", {3, 17, 42}}, {"  5\t1\n", {1, 5}}, {"", {}},
        {"x 4", {}},    {"9 9 2", {2, 9}},
    };
    for (const auto& c : cases) {
        seed({{"sword", c.text}});
        UserData u(file);
        EXPECT_EQ(u.GetSwords(), c.swords) << '"' << c.text << '"';
    }
}

TEST_F(UserDataTest, UnusableLevelRecordsAreSetAsideAndReplaced) {
    // The time becomes part of the key that the bad text is moved to; pinning it makes that key
    // predictable.
    mf::clock::pin(1700000000);
    const std::string bad = R"({"lvls":[]})";
    seed({{"lvls", bad}, {"gold", "77"}});
    {
        UserData u(file);
        // Only the level records are replaced; the gold in the same store is read as usual.
        EXPECT_EQ(u._gold, 77);
        EXPECT_EQ(u.GetUnlockLevel(), 1);
        EXPECT_EQ(u.GetLevelState(0), Open);
    }
    EXPECT_EQ(stored("lvls.unusable.1700000000"), bad);
    // Unlike on a fresh install, the default records are written at once here, taking the place of
    // the text that was set aside.
    EXPECT_EQ(stored("lvls"), R"({"lvls":[{"score":0,"stat":2}]})");
}

TEST_F(UserDataTest, AStoreFileThatIsNotADatabaseGivesTheDefaults) {
    std::ofstream(file, std::ios::binary) << std::string(4096, '\x7f');
    UserData u(file);
    EXPECT_EQ(u._gold, 500);
    // Shows that the replacement store really takes writes, not just that the defaults are served
    // from memory.
    u.AddGold(1);
    UserData again(file);
    EXPECT_EQ(again._gold, 501);
    bool kept = false;
    for (const auto& e : fs::directory_iterator(dir)) {
        // rfind with position 0 tests for a prefix; the rest of the name is left open.
        kept |= e.path().filename().string().rfind("data.db.broken-", 0) == 0;
    }
    EXPECT_TRUE(kept);
}

}  // namespace

namespace {

// The texts are matched exactly rather than read as numbers: "0.50" is refused although it equals
// 0.5, and an empty text is refused too. A bad text affects its own choice, which goes back to its
// default with a log line naming the key.
TEST_F(UserDataTest, AccessibilityChoicesReadTheirKeysAndFallBackOnBadTexts) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> stored;
        Accessibility expected;
        std::string log;  // "" when nothing is logged
    };
    Accessibility all;
    all.fourColour = all.largeIndex = all.shapes = all.leftHanded = true;
    all.reducedMotion = all.showPlayable = true;
    all.animSpeed = 2;
    Accessibility slow;
    slow.animSpeed = 0.5f;
    const std::vector<Case> cases = {
        {{}, Accessibility{}, ""},
        {{{"fourColour", "1"},
          {"largeIndex", "1"},
          {"shapes", "1"},
          {"leftHanded", "1"},
          {"reducedMotion", "1"},
          {"showPlayable", "1"},
          {"animSpeed", "2"}},
         all,
         ""},
        {{{"animSpeed", "0.5"}}, slow, ""},
        {{{"shapes", "yes"}},
         Accessibility{},
         "UserData: \"shapes\" holds \"yes\", not 0 or 1; the default is used"},
        {{{"leftHanded", "2"}},
         Accessibility{},
         "UserData: \"leftHanded\" holds \"2\", not 0 or 1; the default is used"},
        {{{"animSpeed", "3"}},
         Accessibility{},
         "UserData: \"animSpeed\" holds \"3\", not 0.5, 1 or 2; the default is used"},
        {{{"animSpeed", "0.50"}},
         Accessibility{},
         "UserData: \"animSpeed\" holds \"0.50\", not 0.5, 1 or 2; the default is used"},
        {{{"animSpeed", ""}},
         Accessibility{},
         "UserData: \"animSpeed\" holds \"\", not 0.5, 1 or 2; the default is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.empty() ? "nothing stored"
                                      : c.stored.front().first + "=" + c.stored.front().second);
        fs::remove(file);
        lines.clear();
        seed(c.stored);
        UserData u(file);
        EXPECT_EQ(u.access(), c.expected);
        if (!c.log.empty()) {
            EXPECT_TRUE(logged(c.log));
        }
    }
}

TEST_F(UserDataTest, AChangedAccessibilityChoiceIsStoredAtOnceAndAnnounced) {
    UserData u(file);
    int announced = 0;
    u.accessChanged.connect([&] { ++announced; });
    // A copy to edit: the store learns of the changes when the whole set is handed back through
    // SetAccess, which compares it with what it holds.
    Accessibility a = u.access();
    u.SetAccess(a);  // no change: nothing written, nothing announced
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(stored("shapes").has_value());
    a.shapes = true;
    a.animSpeed = 0.5f;
    u.SetAccess(a);
    // Two choices changed in one call still make one announcement.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(stored("shapes"), "1");
    EXPECT_EQ(stored("animSpeed"), "0.5");
    EXPECT_FALSE(stored("fourColour").has_value());  // only what changed is written
    a.shapes = false;
    u.SetAccess(a);
    // Going back to the default writes "0" and does not remove the key.
    EXPECT_EQ(stored("shapes"), "0");
    EXPECT_EQ(UserData(file).access(), a);
}

}  // namespace
