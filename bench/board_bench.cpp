// The board model on the largest level of the pack (the most table cards): a copy of the dealt
// board, the list of legal moves, and a play taken back at once (a table play, drawing
// first until one is legal). A solver does each of these for every position it tries.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "board/Board.h"
#include "engine/platform/FileUtils.h"
#include "model/Level.h"

namespace {

// The dealt board of the level with the most table cards.
const Board& largestBoard() {
    static const Board board = [] {
        mf::FileUtils::getInstance()->setSearchPaths({MOONFOLD_BENCH_ASSETS});
        Board best;
        for (int i = 0; i < 900; ++i) {
            CLevel level(i + 1);
            if (int(level.floatList.size()) <= best.tableSize()) {
                continue;
            }
            Board::Deal deal;
            deal.levelIndex = i;
            deal.table = level.floatList;
            deal.deck = level.deckList;
            deal.heldSwords = {2, 5, 9};
            best = Board::deal(deal, [] { return 0.5; });
        }
        std::printf("largest level: %d (%d table cards, %zu deck cards)\n", best.levelIndex() + 1,
                    best.tableSize(), best.deck().size() + 1);
        return best;
    }();
    return board;
}

void BM_BoardCopy(benchmark::State& state) {
    const Board& board = largestBoard();
    for (auto _ : state) {
        Board copy = board;
        benchmark::DoNotOptimize(copy);
    }
}

void BM_BoardLegalMoves(benchmark::State& state) {
    const Board& board = largestBoard();
    for (auto _ : state) {
        benchmark::DoNotOptimize(board.legalMoves());
    }
}

void BM_BoardPlayAndUndo(benchmark::State& state) {
    // Draws until a table card can be played.
    Board board = largestBoard();
    Board::CardRef play = Board::kNoCard;
    while (play == Board::kNoCard) {
        for (const Board::Move& m : board.legalMoves()) {
            if (m.kind == Board::Move::PlayTable) {
                play = m.card;
                break;
            }
        }
        if (play == Board::kNoCard && board.draw().empty()) {
            break;
        }
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(play != Board::kNoCard ? board.playTable(play) : board.draw());
        benchmark::DoNotOptimize(board.undo());
    }
    state.SetLabel(play != Board::kNoCard ? "table play" : "draw");
}

}  // namespace

BENCHMARK(BM_BoardCopy)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_BoardLegalMoves)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_BoardPlayAndUndo)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
