/*
 * Checks the deal file format in both directions: deals written by toJson must survive parseDeal
 * unchanged, and malformed text must give no deal and an error that says why. Both tests work on
 * strings in memory, so no deal file is written to disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include "solver/Deal.h"
#include "tests/solver/LevelText.h"

namespace {

// A level's deal written as a deal file and read back is the same deal: cards, covering,
// faces, obstacles, the planted sword and the deck.
TEST(DealFile, ALevelsDealReadsBackAsTheSameDeal) {
    for (const int level : {0, 20, 60, 300, 899}) {
        const solver::Deal dealt = solver::LevelDealer(level, levelText(level)).deal(1700000003);
        std::string error;
        const auto read = solver::parseDeal(solver::toJson(dealt), &error);
        ASSERT_TRUE(read.has_value()) << error;
        ASSERT_EQ(read->table.size(), dealt.table.size());
        for (size_t i = 0; i < dealt.table.size(); ++i) {
            const CardInfo& a = dealt.table[i];
            const CardInfo& b = read->table[i];
            // The tied lists name the compared fields one by one, so a field added to CardInfo
            // goes unchecked until it is added to both.
            EXPECT_EQ(std::tie(a.id, a.suit, a.number, a.prop, a.x, a.y, a.rotation, a.faceUp,
                               a.belowCount, a.coveredBy),
                      std::tie(b.id, b.suit, b.number, b.prop, b.x, b.y, b.rotation, b.faceUp,
                               b.belowCount, b.coveredBy))
                << "level " << level << ", card " << a.id;
        }
        ASSERT_EQ(read->deck.size(), dealt.deck.size());
        // Deck cards are compared by number and suit only, in deck order.
        for (size_t i = 0; i < dealt.deck.size(); ++i) {
            EXPECT_EQ(read->deck[i].number, dealt.deck[i].number);
            EXPECT_EQ(read->deck[i].suit, dealt.deck[i].suit);
        }
        EXPECT_EQ(read->plantedSword, dealt.plantedSword);
    }
}

TEST(DealFile, WhatIsNotADealIsRefusedWithAReason) {
    // Each of the 300 cards has the same plain suit and number, so the count, over the limit of
    // 256, is what gets the text refused.
    const std::string many = [] {
        std::string s = "{\"cards\":[";
        for (int i = 0; i < 300; ++i) {
            s += std::string(i == 0 ? "" : ",") + "{\"suit\":0,\"number\":1}";
        }
        return s + "],\"deck\":[]}";
    }();
    // The reason is a fragment the error must contain, not the whole message, so wording around it
    // may change. The 100000 open brackets check that very deep nesting ends in an ordinary error
    // instead of exhausting the stack.
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "not JSON"},
        {std::string(100000, '['), "not JSON"},
        {"[]", "\"cards\" and \"deck\""},
        {R"({"cards":{},"deck":[]})", "\"cards\" and \"deck\""},
        {R"({"cards":[{"suit":0}],"deck":[]})", "needs a \"suit\" and a \"number\""},
        {R"({"cards":[{"suit":0,"number":14}],"deck":[]})", "\"number\""},
        {R"({"cards":[{"suit":7,"number":3}],"deck":[]})", "\"suit\" 7"},
        {R"({"cards":[{"suit":0,"number":3,"prop":12}],"deck":[]})", "no prop code"},
        {R"({"cards":[{"suit":0,"number":3,"x":1e9}],"deck":[]})", "\"x\""},
        {R"({"cards":[],"deck":[{"suit":105,"number":3}]})", "deck[0]"},
        {R"({"cards":[],"deck":[7]})", "deck[0]: it is not an object"},
        {many, "at most 256"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case keeps an earlier case's message from satisfying this one.
        std::string error;
        EXPECT_FALSE(solver::parseDeal(c.text, &error).has_value()) << c.text.substr(0, 80);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
