/*
 * Checks how LevelStorage turns a JSON text into level records, derives states for levels that
 * have none, and turns the records back into text. The tests build a store from a text, read
 * single levels through expectLevel and compare GetJsonString with literal documents, so member
 * order and spacing count as well as values. LogCapture gathers log lines where a refusal or a
 * fallback is expected. In these texts "stat" is the number of a MapBtnState: 2 is Open, and 4, 5
 * and 6 are Passed1, Passed2 and Passed3.
 */
#include "progress/LevelStorage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace {

const char* kDefault = R"({"lvls":[{"score":0,"stat":2}]})";

// The sink keeps this object's address, so the destructor has to remove it before lines is
// destroyed.
struct LogCapture {
    LogCapture() : id(mf::addLogSink([this](const std::string& l) { lines.push_back(l); })) {}
    ~LogCapture() { mf::removeLogSink(id); }
    // Stands before id because members are initialised in declaration order: the vector must exist
    // before a sink that pushes to it is registered.
    std::vector<std::string> lines;
    int id;
};

// A document with records for levels 0..n-1, each of the given state.
std::string records(int n, MapBtnState state, int lastState = -1) {
    std::string s = R"({"lvls":[)";
    for (int i = 0; i < n; ++i) {
        // A negative lastState leaves the last record like the others. records(4, Passed3, Open)
        // gives the states 6, 6, 6, 2 with the scores 0, 10, 20, 30.
        const int st = i == n - 1 && lastState >= 0 ? lastState : int(state);
        s += R"({"score":)" + std::to_string(10 * i) + R"(,"stat":)" + std::to_string(st) + "}";
        s += i + 1 < n ? "," : "";
    }
    return s + "]}";
}

void expectLevel(const LevelStorage& s, int level, MapBtnState state, int score) {
    const LevelProgress p = s.GetLevelData(level);
    EXPECT_EQ(p.state, state) << "level " << level;
    EXPECT_EQ(p.score, score) << "level " << level;
}

// A level without a record takes its state from its place. Every tenth one (9, 19, 29, 899) is
// GoldLocked, even right after a pass; otherwise the level after the last record is Open if that
// record has at least one star, and the rest are Locked.
TEST(LevelStorage, DerivedStatesOfLevelsWithoutRecords) {
    const struct {
        const char* name;
        std::string text;
        int level;
        MapBtnState state;
        int score;
    } cases[] = {
        {"default: level 0", "", 0, Open, 0},
        {"default: level 1", "", 1, Locked, 0},
        {"default: level 9", "", 9, GoldLocked, 0},
        {"default: level 19", "", 19, GoldLocked, 0},
        {"default: level 899", "", 899, GoldLocked, 0},
        {"default: level 898", "", 898, Locked, 0},
        {"stored record", records(3, Passed3), 2, Passed3, 20},
        {"after one star", records(4, Passed1), 4, Open, 0},
        {"after no star", records(4, Passed3, Passed0), 4, Locked, 0},
        {"after an open level", records(4, Passed3, Open), 4, Locked, 0},
        {"tenth level after a pass", records(9, Passed1), 9, GoldLocked, 0},
        {"beyond the reached part", records(9, Passed1), 10, Locked, 0},
        {"tenth beyond the reached part", records(9, Passed1), 29, GoldLocked, 0},
        {"negative level", "", -1, Locked, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelStorage s(c.text);
        expectLevel(s, c.level, c.state, c.score);
    }
}

TEST(LevelStorage, DefaultDocumentAndWrites) {
    LevelStorage s("");
    EXPECT_EQ(s.GetUnlockLevel(), 1);
    EXPECT_EQ(s.GetJsonString(), kDefault);
    EXPECT_FALSE(s.fellBackToDefault());

    s.SetLevelData(0, Passed2, 900);
    expectLevel(s, 0, Passed2, 900);
    // Level 1 still has no record: it is Open because level 0 now counts as passed, and the text
    // below holds one record.
    expectLevel(s, 1, Open, 0);
    EXPECT_EQ(s.GetJsonString(), R"({"lvls":[{"score":900,"stat":5}]})");

    s.SetLevelData(1, Passed1, 10);  // appended
    s.SetLevelData(0, Passed1, 5);   // overwritten as told: the caller keeps the best
    EXPECT_EQ(s.GetJsonString(), R"({"lvls":[{"score":5,"stat":4},{"score":10,"stat":4}]})");

    // The text reads back to the same records.
    const LevelStorage again(s.GetJsonString().value());
    EXPECT_EQ(again.GetJsonString(), s.GetJsonString());
    s.setDefaultLevelData();
    EXPECT_EQ(s.GetJsonString(), kDefault);
}

TEST(LevelStorage, TheTenthLevelOpensOnlyWithItsOwnRecord) {
    LevelStorage s(records(9, Passed1));
    expectLevel(s, 9, GoldLocked, 0);
    // Nine records cover levels 0 to 8, so level 9 is the next index and this write appends it.
    // Level 10 stays Locked until level 9 is passed, not merely open.
    s.SetLevelData(9, Open, 0);
    expectLevel(s, 9, Open, 0);
    expectLevel(s, 10, Locked, 0);
    s.SetLevelData(9, Passed3, 70);
    expectLevel(s, 10, Open, 0);
    expectLevel(s, 19, GoldLocked, 0);
}

TEST(LevelStorage, WritesBeyondTheRecordsAreRefused) {
    // With three records, level 3 could still be appended; 4 is the first index that would leave a
    // gap.
    for (int level : {5, 4, -1}) {
        LogCapture log;
        LevelStorage s(records(3, Passed1));
        const std::string before = s.GetJsonString().value();
        s.SetLevelData(level, Passed1, 10);
        EXPECT_EQ(s.GetJsonString(), before);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0],
                  "LevelStorage::SetLevelData set lvl failed, lvl = " + std::to_string(level));
    }
}

TEST(LevelStorage, UnusableTextGivesTheDefaultDocument) {
    // line is a part of the expected log line, looked up with find, so a case need not spell out
    // the whole message.
    const struct {
        std::string text;
        const char* line;
    } cases[] = {
        {"{ plain words", "LevelStorage::LevelStorage parse fail"},
        {std::string(100000, '['), "LevelStorage::LevelStorage parse fail"},
        // Valid, but writing it back would recurse 100,000 levels deep.
        {R"({"lvls":[{"score":0,"stat":2,"x":)" + std::string(100000, '[') +
             std::string(100000, ']') + "}]}",
         "nested more than 32 deep"},
        {"[]", "the root is not an object"},
        {"5", "the root is not an object"},
        {"{}", "\"lvls\" is not a list"},
        {R"({"lvls":{"score":0}})", "\"lvls\" is not a list"},
        {R"({"lvls":[]})", "\"lvls\" is empty"},
        {R"({"lvls":[7]})", "record 0 is not an object"},
        {R"({"lvls":[{"score":0,"stat":2},{"score":"10","stat":4}]})", "record 1 lacks"},
        {R"({"lvls":[{"score":0}]})", "record 0 lacks"},
        {R"({"lvls":[{"score":1.5,"stat":2}]})", "record 0 lacks"},
        {R"({"lvls":[{"score":1,"stat":4294967296}]})", "record 0 lacks"},
        {R"({"lvls":[{"score":1,"stat":9}]})", "record 0 has the state 9"},
        {R"({"lvls":[{"score":1,"stat":0}]})", "record 0 has the state 0"},
        // Infinity could never be written back: the records would be cut off on the next save.
        {R"({"lvls":[{"score":1,"stat":4,"best":1.8e308}]})", "a number out of range"},
    };
    for (const auto& c : cases) {
        // Has to be in place before the store is built, since the fallback is logged by the
        // constructor.
        LogCapture log;
        const LevelStorage s(c.text);
        EXPECT_EQ(s.GetJsonString(), kDefault) << c.text.substr(0, 60);
        EXPECT_TRUE(s.fellBackToDefault());
        ASSERT_EQ(log.lines.size(), 1u) << c.text.substr(0, 60);
        EXPECT_NE(log.lines[0].find(c.line), std::string::npos) << log.lines[0];
    }
}

// Both "stat" members survive the write: the first goes from 5 to 6, while the second keeps its 2
// although it is never read.
TEST(LevelStorage, UnknownMembersAreKeptAndTheFirstOfTwoNamesIsUsed) {
    LevelStorage s(R"({"lvls":[{"score":3,"stat":5,"stat":2,"note":"x"}],"v":1})");
    expectLevel(s, 0, Passed2, 3);
    s.SetLevelData(0, Passed3, 4);
    EXPECT_EQ(s.GetJsonString(), R"({"lvls":[{"score":4,"stat":6,"stat":2,"note":"x"}],"v":1})");
}

}  // namespace
