// The daily deal on the real play screen: the deal the solver proved, its date and par in the
// dump, and only the first win of a day kept, with no level record touched.
#include <gtest/gtest.h>

#include <string>

#include "daily/DailyDeal.h"
#include "daily/DailyRecord.h"
#include "play/GameResultLayer.h"
#include "tests/play/ToolsFixture.h"
#include "ui/SceneFlow.h"

namespace {

using mf::Director;
using mf::test::onMap;
using mf::test::ToolsFixture;

const daily::Date kDay{2026, 12, 25};

class DailyPlayTest : public ToolsFixture {
protected:
    void SetUp() override {
        ToolsFixture::SetUp();
        store->storage().remove("daily");
        deal = &daily::DailyDeals::instance().get(kDay);
    }
    // The day's play screen, reached as the calendar reaches it.
    GameLayer* openDaily() {
        Director::getInstance()->replaceScene(SceneFlow::dailyDeal(kDay));
        frames(70);
        game = find<GameLayer>();
        EXPECT_NE(game, nullptr);
        return game;
    }
    // Ends the daily deal shown with `cardsLeft` left, as the play screen would.
    GameResultLayer* finish(int cardsLeft, int score) {
        const GameResultLayer::Result r{game->getLevelIndex(), score, 3, rules::starsFor(cardsLeft),
                                        cardsLeft};
        GameResultLayer* result = GameResultLayer::create(r, game->getDaily());
        game->addChild(result, 500);
        frames(70);
        return result;
    }
    std::string lvls() const { return store->storage().get("lvls").value_or(""); }

    const daily::DailyDeal* deal = nullptr;
};

TEST_F(DailyPlayTest, TheScreenDealsTheProvenDealAndDumpsItsDateAndPar) {
    openDaily();
    const Board& board = game->getBoard();
    const solver::Deal proven = daily::solverDeal(*deal);
    ASSERT_EQ(board.tableSize(), int(proven.table.size()));
    for (const CardInfo& c : proven.table) {
        const Board::CardRef ref = board.tableCard(c.id);
        ASSERT_NE(ref, Board::kNoCard) << c.id;
        EXPECT_EQ(board.card(ref).suit, c.suit) << c.id;
        EXPECT_EQ(board.card(ref).number, c.number) << c.id;
        EXPECT_EQ(board.card(ref).prop, c.prop) << c.id;
    }
    EXPECT_EQ(board.deck().size() + board.waste().size(), proven.deck.size());
    const rapidjson::Document d = dump();
    ASSERT_TRUE(d["game"]["daily"].IsObject());
    EXPECT_STREQ(d["game"]["daily"]["date"].GetString(), "2026-12-25");
    EXPECT_EQ(d["game"]["daily"]["par"].GetInt(), deal->par);
    EXPECT_EQ(d["game"]["levelIndex"].GetInt(), deal->levelIndex);
}

TEST_F(DailyPlayTest, OnlyTheFirstWinOfADayIsKeptAndNoLevelRecordIsTouched) {
    const std::string records = lvls();
    const LevelProgress level = store->GetLevelData(deal->levelIndex);

    // A loss keeps nothing, and RETRY deals the same day again.
    openDaily();
    GameResultLayer* result = finish(5, 800);
    EXPECT_TRUE(daily::loadDaysWon(store->storage()).empty());
    result->menuNext();
    frames(70);
    game = find<GameLayer>();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->getDaily().has_value());
    EXPECT_EQ(game->getDaily()->date, kDay);

    // The first win is kept; a better replay changes nothing.
    finish(1, 1500);
    EXPECT_TRUE(dump()["result"]["dailyFirstWin"].GetBool());
    openDaily();
    result = finish(0, 4000);
    EXPECT_FALSE(dump()["result"]["dailyFirstWin"].GetBool());
    const daily::DaysWon won = daily::loadDaysWon(store->storage());
    ASSERT_EQ(won.size(), 1u);
    EXPECT_EQ(won.at(kDay), (daily::DayResult{1500, 2, 1}));

    EXPECT_EQ(lvls(), records);
    EXPECT_EQ(store->GetLevelData(deal->levelIndex).state, level.state);
    EXPECT_EQ(store->GetLevelData(deal->levelIndex).score, level.score);
    // NEXT after a win goes to the map.
    result->menuNext();
    frames(2);
    EXPECT_TRUE(onMap());
}

}  // namespace
