// A level file: read, dealt onto a board, and played by its first legal move until none is
// left; the board's invariants must hold after the deal and every move.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "board/Board.h"
#include "fuzz/FuzzSupport.h"
#include "model/Level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mf::fuzz::setUp();
    mf::fuzz::writeAsset(CLevel::fileName(1), data, size);
    const CLevel level(1);
    Board::Deal deal;
    deal.table = level.floatList;
    deal.deck = level.deckList;
    deal.heldSwords = {3, 7};
    Board board = Board::deal(deal, [] { return 0.25; });
    for (int step = 0; step < 400; ++step) {
        if (!board.checkInvariants().empty()) {
            std::abort();
        }
        const std::vector<Board::Move> moves = board.legalMoves();
        if (moves.empty()) {
            break;
        }
        const Board::Move m = moves[size_t(step) % moves.size()];
        switch (m.kind) {
            case Board::Move::PlayTable:
                board.playTable(m.card);
                break;
            case Board::Move::Draw:
                board.draw();
                break;
            case Board::Move::PlaySword: {
                const auto& row = board.swordRow();
                board.playSword(int(std::find(row.begin(), row.end(), m.card) - row.begin()));
                break;
            }
        }
        if (step % 7 == 6) {
            board.undo();
        }
    }
    return 0;
}
