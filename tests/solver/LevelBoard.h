#pragma once

#include <string>
#include <vector>

#include "board/Board.h"
#include "engine/base/Random.h"
#include "model/CardInfoManager.h"
#include "model/Level.h"
#include "solver/Solver.h"

// The board model dealt as the play screen deals it at `clock`, with no sword held.
inline Board boardAt(int level, const std::string& text, long long clock) {
    mf::random::Source source(static_cast<unsigned>(clock));
    CCardInfoManager pool;
    pool.Shuffle(source);
    const CLevel file(level + 1, text, pool);
    Board::Deal deal;
    deal.levelIndex = level;
    deal.table = file.floatList;
    deal.deck = file.deckList;
    return Board::deal(deal, [&source] { return source.fraction(); });
}

// The board's table plays (by level id) and draw (as the solver's kDraw), in the order the
// solver lists the moves it allows; sword plays are left out, as the solver holds none.
inline std::vector<int> solverMoves(const Board& board) {
    std::vector<int> out;
    for (const Board::Move& m : board.legalMoves()) {
        if (m.kind == Board::Move::PlayTable) {
            out.push_back(board.card(m.card).levelId);
        } else if (m.kind == Board::Move::Draw) {
            out.push_back(solver::kDraw);
        }
    }
    return out;
}
