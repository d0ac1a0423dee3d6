/*
 * Checks how CLevel turns a level's JSON file into table cards and deck cards, and what it logs
 * and keeps when the file or an entry is bad. The fixture adds a temporary folder to the shared
 * search paths, and its load helper writes the numbered file, clears the captured log and
 * constructs the level, which does the parsing. Card faces come from the CCardInfoManager
 * singleton, whose pool is reshuffled on a load, so tests assert exact numbers only for positions
 * that keep their number and otherwise check ranges or compare cards.
 */
#include "model/Level.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/platform/FileUtils.h"
#include "model/CardInfoManager.h"

namespace {

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/mf-level-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::create_directories(dir + "/level");
        // The FileUtils instance outlives the test, so the old list is kept and put back in
        // teardown; otherwise later tests would go on searching a deleted folder.
        saved = mf::FileUtils::getInstance()->getSearchPaths();
        mf::FileUtils::getInstance()->addSearchPath(dir, true);
        sink = mf::addLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        mf::removeLogSink(sink);
        mf::FileUtils::getInstance()->setSearchPaths(saved);
        std::filesystem::remove_all(dir);
    }
    // Writes the file of level `number` and loads it.
    CLevel load(int number, const std::string& json) {
        std::ofstream(dir + "/level/level_a_" + std::to_string(number) + ".json") << json;
        // The log is emptied just before construction, so afterwards it holds only the lines of
        // this load. A second load in the same test discards those of the first.
        lines.clear();
        return CLevel(number);
    }
    // Returns the matching lines themselves, so a test can check both how many there are and what
    // else they say.
    std::vector<std::string> linesWith(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& l : lines) {
            if (l.find(part) != std::string::npos) {
                out.push_back(l);
            }
        }
        return out;
    }

    std::string dir;
    std::vector<std::string> saved;
    std::vector<std::string> lines;
    int sink = 0;
};

TEST_F(LevelTest, ReadsTableAndDeckCards) {
    // Position 13 is used because the shuffle leaves it at number 13, which makes the table card's
    // face predictable. Deck positions 1 and 2 fall among the shuffled ones, so their numbers are
    // only known to lie between 1 and 12.
    const CLevel level = load(1, R"({"cards":[{"x":500,"y":376,"id":13}],"deck":[1,2]})");
    EXPECT_EQ(level.levelNumber, 1);
    ASSERT_EQ(level.floatList.size(), 1u);
    const CardInfo& c = level.floatList[0];
    EXPECT_EQ(c.suit, Suit0);
    EXPECT_EQ(c.number, 13);
    // The id of a loaded card is its place in the list counted from 1, not the "id" 13 from the
    // file, which selects a face.
    EXPECT_EQ(c.id, 1);
    EXPECT_EQ(c.x, 500);
    EXPECT_EQ(c.y, 376);
    EXPECT_EQ(c.rotation, 0);
    EXPECT_EQ(c.prop, PropNone);
    EXPECT_EQ(c.fromDeck, 0);
    EXPECT_FALSE(c.faceUp);
    EXPECT_EQ(c.belowCount, 0);
    EXPECT_TRUE(c.coveredBy.empty());
    ASSERT_EQ(level.deckList.size(), 2u);
    for (const CardInfo& d : level.deckList) {
        EXPECT_EQ(d.suit, Suit0);
        EXPECT_GE(d.number, 1);
        EXPECT_LE(d.number, 12);
        EXPECT_EQ(d.fromDeck, 1);
        EXPECT_EQ(d.id, 1);  // the last table card's
        EXPECT_EQ(d.x, 0);
        EXPECT_EQ(d.prop, PropNone);
    }
    // Two different positions of one suit hold different numbers whatever the shuffle did.
    EXPECT_NE(level.deckList[0].number, level.deckList[1].number);
    EXPECT_EQ(linesWith("CLevel::ParseLevelData() enter").size(), 1u);
}

TEST_F(LevelTest, PropCodesAndSpecialCards) {
    // The suit of an ordinary card is (id - 1) / 13, so 1, 14, 27 and 40 are the first positions
    // of the four suits. Codes without a match give PropNone instead of dropping the card. The
    // card with id 105 ends up with PropHammer although its code 32 gives PropRocks on an ordinary
    // card.
    const struct {
        const char* entry;
        CardSuit suit;
        PropCardType prop;
    } cases[] = {
        {R"({"id":1,"prop":22})", Suit0, PropIvy},
        {R"({"id":14,"prop":31})", Suit1, PropSnow},
        {R"({"id":27,"prop":32})", Suit2, PropRocks},
        {R"({"id":40,"prop":33})", Suit3, PropRice},
        {R"({"id":2,"prop":41})", Suit0, PropIce},
        {R"({"id":2,"prop":42})", Suit0, PropHammer},
        {R"({"id":2,"prop":43})", Suit0, PropRedSnow},
        {R"({"id":2,"prop":5})", Suit0, PropNone},
        {R"({"id":2,"prop":99})", Suit0, PropNone},
        {R"({"id":2,"prop":8})", Suit0, PropNone},  // the ivy copy never comes from a file
        {R"({"id":2})", Suit0, PropNone},
        {R"({"id":105,"prop":32})", SuitHammer, PropHammer},
        {R"({"id":106,"prop":41})", SuitSword, PropIce},
    };
    for (const auto& c : cases) {
        // A plain card goes first, so the entry under test is at index 1 and must receive the id
        // 2, whatever id the file gives it.
        const CLevel level = load(2, std::string(R"({"cards":[{"id":13},)") + c.entry + "]}");
        ASSERT_EQ(level.floatList.size(), 2u) << c.entry;
        EXPECT_EQ(level.floatList[1].suit, c.suit) << c.entry;
        EXPECT_EQ(level.floatList[1].prop, c.prop) << c.entry;
        EXPECT_EQ(level.floatList[1].id, 2) << c.entry;
    }
}

TEST_F(LevelTest, IdsArePositionsAndSpecialCardsRepeatThePreviousNumber) {
    // Positions 13 and 26 keep the number 13, so the repeated value is known: the first entry has
    // no predecessor and gets 1, the second brings 13, and the later special cards carry that 13
    // on. The entry with id 70 takes it over in the same way.
    const CLevel level = load(3, R"({"cards":[
        {"id":106,"x":1}, {"id":26,"r":-15}, {"id":106}, {"id":26,"y":-40}, {"id":105},
        {"id":70}]})");
    ASSERT_EQ(level.floatList.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(level.floatList[size_t(i)].id, i + 1);
    }
    EXPECT_EQ(level.floatList[0].number, 1);  // nothing before it to repeat
    EXPECT_EQ(level.floatList[1].rotation, -15);
    EXPECT_EQ(level.floatList[1].number, 13);
    EXPECT_EQ(level.floatList[2].number, 13);
    EXPECT_EQ(level.floatList[3].y, -40);
    EXPECT_EQ(level.floatList[4].number, 13);
    EXPECT_EQ(level.floatList[4].suit, SuitHammer);
    // An id that names no card is kept, and said.
    EXPECT_EQ(int(level.floatList[5].suit), 70);
    EXPECT_EQ(level.floatList[5].number, 13);
    EXPECT_TRUE(level.deckList.empty());  // no "deck": no message either
    // Comparing the whole log, not searching it, also makes an unexpected extra message fail the
    // test.
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "CLevel::ParseLevelData() enter",
                  "CLevel: level/level_a_3.json cards[5] has the id 70, which names no card"}));
}

// A pool position used twice gives the same face twice, and both cards are kept, each known
// by its own place in the list.
TEST_F(LevelTest, APositionUsedTwiceGivesTwoCardsWithTheSameFace) {
    // The number at position 7 changes with the shuffle, so the cards are compared with each other
    // and not with a constant. Table and deck read the same pool, so the deck cards must agree
    // too.
    const CLevel level = load(4, R"({"cards":[{"id":7,"x":100},{"id":7,"x":300},{"id":7}],
                                     "deck":[7,7]})");
    ASSERT_EQ(level.floatList.size(), 3u);
    ASSERT_EQ(level.deckList.size(), 2u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(level.floatList[i].id, int(i) + 1);
        EXPECT_EQ(level.floatList[i].number, level.floatList[0].number);
        EXPECT_EQ(level.floatList[i].suit, level.floatList[0].suit);
    }
    EXPECT_EQ(level.floatList[1].x, 300);
    EXPECT_EQ(level.deckList[1].number, level.floatList[0].number);
    EXPECT_EQ(lines, std::vector<std::string>{"CLevel::ParseLevelData() enter"});
}

TEST_F(LevelTest, InvalidEntriesAreSkippedWithALineNamingFileAndEntry) {
    // A missing "id" is read as 0 and fails the same range check as an explicit 0. The value
    // 4294967296 is a whole number but does not fit in 32 bits, so it is reported as not an
    // integer. Positions are limited to 100000 in both directions, which -100001 just exceeds.
    const struct {
        const char* entry;
        const char* why;
    } cases[] = {
        {R"({"id":0})", "\"id\" 0 is not 1 or more"},
        {R"({"id":-3})", "\"id\" -3 is not 1 or more"},
        {R"({"x":10})", "\"id\" 0 is not 1 or more"},
        {R"({"id":1.5})", "\"id\" is not an integer"},
        {R"({"id":"7"})", "\"id\" is not an integer"},
        {R"({"id":7,"x":2.5})", "\"x\" is not an integer"},
        {R"({"id":7,"y":null})", "\"y\" is not an integer"},
        {R"({"id":7,"r":"90"})", "\"r\" is not an integer"},
        {R"({"id":7,"prop":true})", "\"prop\" is not an integer"},
        {R"({"id":7,"x":4294967296})", "\"x\" is not an integer"},
        // Far off the table; near the integer limits the table position would overflow.
        {R"({"id":7,"x":2147483647,"y":5})",
         "cards[1] skipped: the position 2147483647, 5 is beyond 100000"},
        {R"({"id":7,"x":0,"y":-100001})", "the position 0, -100001 is beyond 100000 either way"},
        {R"([7])", "not an object"},
    };
    for (const auto& c : cases) {
        // The bad entry stands between two good ones, which shows that parsing goes on after it.
        const CLevel level =
            load(4, std::string(R"({"cards":[{"id":1},)") + c.entry + R"(,{"id":3}]})");
        ASSERT_EQ(level.floatList.size(), 2u) << c.entry;
        EXPECT_EQ(level.floatList[1].id, 3) << c.entry;  // the entry keeps its place
        const auto logged = linesWith("level/level_a_4.json cards[1] skipped");
        ASSERT_EQ(logged.size(), 1u) << c.entry;
        EXPECT_NE(logged[0].find(c.why), std::string::npos) << logged[0];
    }

    // Deck positions run from 1 to 52, so 0 and 53 are both refused, whereas a table entry with
    // the id 70 is kept. Of the eight entries the first six are skipped, leaving 52, the last card
    // of Suit3, and then 1.
    const CLevel deck =
        load(5, R"({"cards":[{"id":2}],"deck":[0, 53, -1, 2.5, "3", null, 52, 1]})");
    ASSERT_EQ(deck.deckList.size(), 2u);
    EXPECT_EQ(deck.deckList[0].number, 13);
    EXPECT_EQ(deck.deckList[0].suit, Suit3);
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(linesWith("level/level_a_5.json deck[" + std::to_string(j) + "] skipped").size(),
                  1u)
            << j;
    }
    // The total must also be six, so neither valid entry was reported.
    EXPECT_EQ(linesWith("skipped").size(), 6u);
}

TEST_F(LevelTest, BrokenFilesGiveEmptyLists) {
    const struct {
        const char* name;
        std::string text;
        const char* line;
    } cases[] = {
        {"not JSON", "{\"cards\": [", "read json file level/level_a_6.json failed because of"},
        {"empty", "", "read json file level/level_a_6.json failed because of 1"},
        {"nested too deep", std::string(100000, '['), "read json file level/level_a_6.json failed"},
        {"deep objects",
         [] {
             // Opens 50000 objects and closes none, to test depth through objects as well as
             // through lists.
             std::string s;
             for (int i = 0; i < 50000; ++i) {
                 s += "{\"a\":";
             }
             return s;
         }(),
         "read json file level/level_a_6.json failed"},
        {"a list", "[1, 2]", "level/level_a_6.json is not a level"},
        {"cards not a list", R"({"cards": {"id": 1}, "deck": [1]})", "\"cards\" is not a list"},
        {"deck not a list", R"({"cards": [{"id": 1}], "deck": 5})", "\"deck\" is not a list"},
    };
    for (const auto& c : cases) {
        const CLevel level = load(6, c.text);
        EXPECT_EQ(linesWith(c.line).size(), 1u) << c.name;
        // The name is a C string, so it is converted first; comparing it directly would compare
        // addresses. In these two cases the lists are judged separately: a wrong "cards" still
        // leaves the deck card, and a wrong "deck" still leaves the table card.
        if (std::string(c.name) == "cards not a list") {
            EXPECT_TRUE(level.floatList.empty());
            EXPECT_EQ(level.deckList.size(), 1u);
        } else if (std::string(c.name) == "deck not a list") {
            EXPECT_EQ(level.floatList.size(), 1u);
            EXPECT_TRUE(level.deckList.empty());
        } else {
            EXPECT_TRUE(level.floatList.empty()) << c.name;
            EXPECT_TRUE(level.deckList.empty()) << c.name;
        }
    }
    lines.clear();
    // Constructed directly because load would create the file. A missing file ends with the same
    // code 1 as an empty one.
    const CLevel missing(899);
    EXPECT_TRUE(missing.floatList.empty());
    EXPECT_EQ(linesWith("read json file level/level_a_899.json failed because of 1").size(), 1u);
}

TEST_F(LevelTest, EachLoadReshufflesButThirteensStay) {
    // Lists the 52 pool positions in order, so a card's id equals its pool position in this test.
    std::string json = R"({"cards":[)";
    for (int k = 1; k <= 52; ++k) {
        json += "{\"id\":" + std::to_string(k) + "}" + (k < 52 ? "," : "");
    }
    json += R"(],"deck":[13,26,39,52]})";
    std::vector<std::vector<int>> numbers;
    for (int round = 0; round < 5; ++round) {
        const CLevel level = load(7, json);
        ASSERT_EQ(level.floatList.size(), 52u);
        std::vector<int> n;
        for (const CardInfo& c : level.floatList) {
            n.push_back(c.number);
            // Shuffling moves numbers within a suit only, so the suit still follows from the
            // position: 14 gives (14 - 1) / 13 = 1.
            EXPECT_EQ(int(c.suit), (c.id - 1) / 13);
        }
        for (int k : {13, 26, 39, 52}) {
            EXPECT_EQ(n[size_t(k - 1)], 13);
        }
        for (const CardInfo& d : level.deckList) {
            EXPECT_EQ(d.number, 13);
        }
        // The cards dealt are the pool's order after this level's shuffle.
        const CCardInfoManager* pool = mf::Singleton<CCardInfoManager>::getInstance();
        // This must run before the next round's load, which shuffles the shared pool again.
        for (int k = 1; k <= 52; ++k) {
            EXPECT_EQ(n[size_t(k - 1)], pool->GetCard(k).number);
        }
        numbers.push_back(n);
    }
    // Five rounds give four neighbouring pairs. At least three must differ, so one pair may come
    // out equal by chance.
    int differing = 0;
    for (size_t r = 1; r < numbers.size(); ++r) {
        differing += numbers[r] != numbers[r - 1];
    }
    EXPECT_GE(differing, 3);  // the same second gives the same seed, but not the same order
}

}  // namespace
