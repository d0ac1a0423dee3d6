#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board/Board.h"
#include "solver/Deal.h"
#include "solver/Hint.h"
#include "solver/Solver.h"
#include "tests/solver/LevelBoard.h"
#include "tests/solver/LevelText.h"

namespace {

// Levels of every kind: small and large tables, each obstacle, the hammer and the last level.
constexpr int kLevels[] = {0, 4, 12, 13, 32, 33, 52, 53, 72, 73, 150, 420, 899};
// Where every move of a game asks the solver: the small tables of the first level and of each
// obstacle's first level, with a budget that still proves their hints (the largest level's
// hints are timed by the benchmark).
constexpr int kGameLevels[] = {0, 4, 12, 32, 52, 72};
const solver::HintOptions kBudget{20'000, nullptr};

// A random table play or draw of the board (sword plays left out, as the hints make none).
bool randomMove(Board& board, std::mt19937& rng) {
    std::vector<Board::Move> moves = board.legalMoves();
    std::erase_if(moves, [](const Board::Move& m) { return m.kind == Board::Move::PlaySword; });
    if (moves.empty()) {
        return false;
    }
    const Board::Move m = moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(rng)];
    if (m.kind == Board::Move::Draw) {
        board.draw();
    } else {
        board.playTable(m.card);
    }
    return true;
}

// Plays a hint on the board; false when it hints no move.
bool play(Board& board, const solver::Hint& hint) {
    if (hint.move == solver::Hint::Move::Draw) {
        EXPECT_TRUE(board.canDraw());
        return !board.draw().empty();
    }
    if (hint.move == solver::Hint::Move::Play) {
        EXPECT_TRUE(board.canPlay(hint.card)) << "card " << hint.cardId;
        return !board.playTable(hint.card).empty();
    }
    return false;
}

// The position handed to the solver allows exactly the board's moves, and the solver's state
// keeps the board's cards left, over random games through every obstacle's release.
TEST(HintPosition, TheSolverSeesTheBoardsMovesAtEveryPoint) {
    std::mt19937 rng(3);
    for (const int level : kLevels) {
        const std::string text = levelText(level);
        for (long long clock = 1700000000; clock < 1700000004; ++clock) {
            SCOPED_TRACE("level " + std::to_string(level) + ", clock " + std::to_string(clock));
            Board board = boardAt(level, text, clock);
            do {
                const solver::Replay here = solver::replay(solver::positionOf(board), {});
                ASSERT_TRUE(here.legal) << here.why;
                const std::vector<int> theirs = solverMoves(board);
                ASSERT_EQ(here.allowed, theirs);
                ASSERT_EQ(here.play.cardsLeft, board.tableCount());
            } while (randomMove(board, rng));
        }
    }
}

// From random points of deals the solver proves can be won with a star, following the hints
// alone reaches the end the first hint promised, and no hint ever promises less.
TEST(Hint, FollowingTheHintsAloneWinsFromRandomPointsOfWinnableDeals) {
    std::mt19937 rng(20261225);
    int runs = 0, clears = 0;
    for (const int level : kGameLevels) {
        const std::string text = levelText(level);
        for (long long clock = 1700000000; clock < 1700000003; ++clock) {
            SCOPED_TRACE("level " + std::to_string(level) + ", clock " + std::to_string(clock));
            Board board = boardAt(level, text, clock);
            if (solver::findHint(board, kBudget).verdict == solver::Verdict::Lost) {
                continue;
            }
            // A random point of the game from which a star can still be won.
            const int steps = std::uniform_int_distribution<int>(0, 12)(rng);
            for (int i = 0; i < steps; ++i) {
                Board next = board;
                if (!randomMove(next, rng) ||
                    solver::findHint(next, kBudget).verdict == solver::Verdict::Lost) {
                    break;
                }
                board = next;
            }
            const solver::Hint first = solver::findHint(board, kBudget);
            ASSERT_NE(first.verdict, solver::Verdict::Lost);
            ASSERT_TRUE(first.proven || first.verdict == solver::Verdict::Star);
            solver::Hint hint = first;
            while (play(board, hint)) {
                hint = solver::findHint(board, kBudget);
                ASSERT_LE(int(hint.verdict), int(first.verdict));
            }
            EXPECT_EQ(hint.move, solver::Hint::Move::None);
            EXPECT_LE(board.tableCount(), first.cardsLeft);
            EXPECT_EQ(solver::verdictFor(board.tableCount()), first.verdict);
            ++runs;
            clears += board.tableCount() == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(runs, 8);
    EXPECT_GT(clears, 1);
}

// Boards built to be lost (the deck drawn with no play until no star is left): the undo the
// rescue offers leads to a point from which a star can be won, and one step less does not.
TEST(Hint, TheRescueUndoesBackToTheLastPointThatCanStillWin) {
    int rescued = 0;
    for (const int level : kGameLevels) {
        const std::string text = levelText(level);
        for (long long clock = 1700000000; clock < 1700000003; ++clock) {
            SCOPED_TRACE("level " + std::to_string(level) + ", clock " + std::to_string(clock));
            Board board = boardAt(level, text, clock);
            const bool winnable = solver::findHint(board, kBudget).verdict != solver::Verdict::Lost;
            solver::Hint hint;
            while (board.canDraw()) {
                board.draw();
                hint = solver::findHint(board, kBudget);
                if (hint.verdict == solver::Verdict::Lost && hint.proven) {
                    break;
                }
            }
            if (hint.verdict != solver::Verdict::Lost || !hint.proven) {
                continue;
            }
            solver::VerdictCache cache;
            const solver::Rescue rescue = solver::findRescue(board, cache, kBudget);
            if (!winnable) {
                EXPECT_EQ(rescue.undoSteps, -1);
                continue;
            }
            ASSERT_GT(rescue.undoSteps, 0);
            Board back = board;
            for (int i = 0; i < rescue.undoSteps - 1; ++i) {
                back.undo();
            }
            EXPECT_EQ(solver::findHint(back, kBudget).verdict, solver::Verdict::Lost);
            back.undo();
            const solver::Hint there = solver::findHint(back, kBudget);
            EXPECT_NE(there.verdict, solver::Verdict::Lost);
            EXPECT_EQ(there.verdict, rescue.verdict);
            // A second rescue from the same board finds every point solved already.
            const size_t solved = cache.size();
            EXPECT_EQ(solver::findRescue(board, cache, kBudget).undoSteps, rescue.undoSteps);
            EXPECT_EQ(cache.size(), solved);
            ++rescued;
        }
    }
    EXPECT_GT(rescued, 5);
}

// A search stopped by its budget still answers a move the board allows, and claims no more
// than the line it played out: only a cleared table counts as proven.
TEST(Hint, ABudgetTooSmallAnswersALegalMoveAndNoProof) {
    const std::string text = levelText(899);
    for (long long clock = 1700000000; clock < 1700000004; ++clock) {
        Board board = boardAt(899, text, clock);
        solver::HintOptions tiny;
        tiny.nodeLimit = 40;
        const solver::Hint hint = solver::findHint(board, tiny);
        EXPECT_TRUE(!hint.proven || hint.verdict == solver::Verdict::Clear);
        const std::vector<Board::Move> legal = board.legalMoves();
        const Board::Move asked = {
            hint.move == solver::Hint::Move::Draw ? Board::Move::Draw : Board::Move::PlayTable,
            hint.move == solver::Hint::Move::Draw ? board.deck().back() : hint.card};
        EXPECT_NE(hint.move, solver::Hint::Move::None);
        EXPECT_NE(std::find(legal.begin(), legal.end(), asked), legal.end());
    }
}

// A board the solver's state cannot hold (a broken level file may deal one) gets no move and
// no proof, and no search is made.
TEST(Hint, ABoardTooLargeForTheSolverGetsNoHint) {
    Board::Deal deal;
    for (int i = 0; i < int(solver::kMaxTableCards) + 20; ++i) {
        CardInfo c;
        c.id = i + 1;
        c.number = i % 13 + 1;
        c.x = i % 20 * 90;
        c.y = i / 20 * 130;
        deal.table.push_back(c);
    }
    CardInfo top;
    top.number = 5;
    deal.deck.push_back(top);
    const Board board = Board::deal(deal, [] { return 0.99; });
    ASSERT_GT(size_t(board.tableCount()), solver::kMaxTableCards);
    const solver::Hint hint = solver::findHint(board);
    EXPECT_EQ(hint.move, solver::Hint::Move::None);
    EXPECT_FALSE(hint.proven);
    EXPECT_EQ(hint.nodes, 0u);
    solver::VerdictCache cache;
    EXPECT_EQ(solver::findRescue(board, cache).undoSteps, -1);
}

}  // namespace
