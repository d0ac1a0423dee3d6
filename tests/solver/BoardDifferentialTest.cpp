/*
 * Plays seeded random games on the board model and the solver side by side and compares them after
 * every move. The board is advanced in place, while the solver holds no running state here: the
 * moves made so far are replayed from the untouched deal at each step. The next move comes from
 * the board's own list, and a game ends when that list is empty.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "board/Board.h"
#include "solver/Deal.h"
#include "solver/Solver.h"
#include "tests/solver/LevelBoard.h"
#include "tests/solver/LevelText.h"

namespace {

// The solver's compact state against the board model, move for move over seeded random
// games (sword plays left out, as the solver holds none): the same deal, the same moves
// allowed after every move, the same cards left and the same score.
TEST(BoardDifferential, TheSolversStateFollowsTheBoardMoveForMove) {
    // One generator runs through all the games, so adding a level or clock changes the random
    // moves of every game after it.
    std::mt19937 rng(11);
    int games = 0;
    for (const int level : {0, 3, 12, 13, 33, 52, 53, 72, 73, 150, 420, 777, 899}) {
        const std::string text = levelText(level);
        const solver::LevelDealer dealer(level, text);
        for (long long clock = 1700000000; clock < 1700000008; ++clock) {
            SCOPED_TRACE("level " + std::to_string(level) + ", clock " + std::to_string(clock));
            Board board = boardAt(level, text, clock);
            const solver::Deal deal = dealer.deal(clock);
            ASSERT_EQ(size_t(board.tableSize()), deal.table.size());
            for (Board::CardRef c = 0; c < board.tableSize(); ++c) {
                const Board::Card& k = board.card(c);
                const CardInfo& d = deal.table[size_t(c)];
                // Cards are paired by index, so the two tables must agree in order too.
                ASSERT_EQ(k.levelId, d.id);
                EXPECT_EQ(k.suit, d.suit) << "card " << d.id;
                EXPECT_EQ(k.number, d.number) << "card " << d.id;
                EXPECT_EQ(k.faceUp, d.faceUp) << "card " << d.id;
            }
            std::vector<int> moves;
            for (int step = 0;; ++step) {
                const solver::Replay mine = solver::replay(deal, moves);
                ASSERT_TRUE(mine.legal) << mine.why;
                const std::vector<int> theirs = solverMoves(board);
                ASSERT_EQ(mine.allowed, theirs) << "after " << step << " moves";
                ASSERT_EQ(mine.play.cardsLeft, board.tableCount()) << "after " << step;
                ASSERT_EQ(mine.play.score, board.score()) << "after " << step;
                if (theirs.empty()) {
                    break;
                }
                // The lists were just found equal, so a move picked from one is allowed in both.
                const int m =
                    theirs[std::uniform_int_distribution<size_t>(0, theirs.size() - 1)(rng)];
                if (m == solver::kDraw) {
                    board.draw();
                } else {
                    board.playTable(board.tableCard(m));
                }
                moves.push_back(m);
            }
            ++games;
        }
    }
    // 13 levels by 8 clocks make 104 games; change the factors along with the loops.
    EXPECT_EQ(games, 13 * 8);
}

}  // namespace
