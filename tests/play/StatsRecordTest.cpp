// The statistics the play screen records over a sequence of wins, losses and give-ups played
// with taps, as a player would.
#include <gtest/gtest.h>

#include "play/GameResultLayer.h"
#include "progress/Statistics.h"
#include "tests/play/ToolsFixture.h"
#include "ui/UiState.h"

namespace {

class StatsRecordTest : public mf::test::ToolsFixture {
protected:
    // Plays table card `id` onto the waste pile, its number staged to match.
    void play(int id) {
        setNumber(table(id), top()->getCardInfo().number % 13 + 1);
        tap(table(id)->getPosition());
        frames(60);
    }
    // Leaves the play screen as the map or a restart does.
    void leave() {
        scene()->removeAllChildrenWithCleanup(true);
        frames(1);
    }
};

TEST_F(StatsRecordTest, WinsLossesAndGiveUpsAreCountedAsTheyHappen) {
    constexpr int kFirst = 700;  // levels of their own, played by no other test
    constexpr int kSecond = 701;
    writeLevel(kFirst, rowLevel(1, 2));
    writeLevel(kSecond, rowLevel(4, 2));
    const Statistics before = store->GetStats();
    const auto games = [&] { return store->GetStats().games - before.games; };

    // A clear: three stars.
    open(kFirst);
    EXPECT_EQ(games(), 0) << "a deal alone is no game";
    play(1);
    EXPECT_EQ(games(), 1) << "the first move counts the game at once";
    for (int i = 0; i < 600 && find<GameResultLayer>() == nullptr; ++i) {
        frames(1);
    }
    ASSERT_NE(find<GameResultLayer>(), nullptr);
    leave();
    EXPECT_EQ(store->GetStats().streak, before.streak + 1);

    // A loss: the level ended with four cards left.
    open(kSecond);
    game->ShowGameScore();
    leave();
    EXPECT_EQ(store->GetStats().streak, 0);

    // Opened and left without a move: nothing.
    open(kSecond);
    leave();
    EXPECT_EQ(games(), 2);

    // A give-up: one draw, then away.
    open(kSecond);
    tap(game->getDeckPos());
    leave();
    EXPECT_EQ(games(), 3);

    // A win with two cards left: one star.
    open(kSecond);
    play(1);
    play(2);
    game->ShowGameScore();
    leave();

    const Statistics& after = store->GetStats();
    EXPECT_EQ(games(), 4);
    EXPECT_EQ(after.wins - before.wins, 2);
    EXPECT_EQ(after.streak, 1);
    EXPECT_GE(after.bestStreak, 1);
    EXPECT_EQ(after.cardsPlayed - before.cardsPlayed, 3);
    const LevelStats first = after.level(kFirst);
    EXPECT_EQ(first.plays, 1);
    EXPECT_EQ(first.wins, 1);
    EXPECT_EQ(first.bestStars, 3);
    EXPECT_EQ(first.fewestLeft, 0);
    EXPECT_GT(first.bestScore, 0);
    const LevelStats second = after.level(kSecond);
    EXPECT_EQ(second.plays, 3);
    EXPECT_EQ(second.wins, 1);
    EXPECT_EQ(second.bestStars, 1);
    EXPECT_EQ(second.fewestLeft, 2);
    EXPECT_EQ(second.hints, 0);

    // What the store holds is what the game counted.
    EXPECT_EQ(store->storage().get("stats").value_or(""), after.text());
    registerUiStateDump();
    const auto d = dump();
    ASSERT_TRUE(d.HasMember("stats"));
    EXPECT_EQ(d["stats"]["games"].GetInt(), after.games);
    EXPECT_EQ(d["stats"]["winRate"].GetInt(), after.winRate());
    for (const char* key : {"stats", "rewardedVideo", "modalLayers"}) {
        mf::StateDump::removeProvider(key);
    }
}

}  // namespace
