#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "board/Board.h"
#include "solver/Deal.h"

// Hints that know the solution: the exact solver asked, from a board in play, for the move that
// keeps the best end still reachable. The solver sees every card, face down or not, so a hint
// knows more than the player does; that is what makes it worth asking for. Like the solver it
// plays no held swords, no tools and no five more cards.
namespace solver {

// The best end reachable from a board: the table cleared, a star (2 or fewer cards left), or
// neither.
enum class Verdict { Clear, Star, Lost };
const char* verdictName(Verdict v);
Verdict verdictFor(int cardsLeft);

// The board as it stands, as a deal the solver can start from: the table cards still on the
// table (covered only by those still there, the ivy cards whose copy has flown as plain cards,
// released snow, red snow and rocks as plain cards), and a deck whose first card is the waste
// pile's top, followed by the deck in draw order. The combo carries over.
Deal positionOf(const Board& board);

struct HintOptions {
    // The states a hint may expand in all: the answer comes well within 100 ms on the largest
    // level (bench/solver_bench.cpp measures it).
    std::uint64_t nodeLimit = 80'000;
    // Stops a search soon after it turns true (another thread sets it).
    const std::atomic<bool>* cancel = nullptr;
};

struct Hint {
    enum class Move { Play, Draw, None };
    Move move = Move::None;
    Board::CardRef card = Board::kNoCard;  // the table card to play
    int cardId = 0;                        // its level id (0 for a draw or none)
    // The end the hinted line reaches. When `proven` it is the best end reachable from the
    // board; otherwise the search stopped at its budget, and a better end may still exist.
    Verdict verdict = Verdict::Lost;
    int cardsLeft = 0;
    bool proven = false;
    bool cancelled = false;  // the search was stopped from outside; nothing here holds
    std::uint64_t nodes = 0;
};

// The move that keeps the best reachable end: a clear before a star before fewer cards left,
// and among equal ends the best score. The fewest cards left is searched first (the cheaper
// search), the best score after it with what the budget left. When the first search stops at
// the budget, the best line it played out (or the greedy player's, when that ends better) gives
// the move, with the end that line reaches, and the hint is not proven.
// A board larger than the solver's state holds (more than kMaxTableCards table cards, more
// than kMaxDeckCards in the deck and on the pile, or more than 64 ivy cards) gets no move and
// no proof.
Hint findHint(const Board& board, const HintOptions& options = {});

// The solver's verdicts by position, so that a point of the undo log is solved once however
// often it is asked about. Keyed by the position's deal file.
class VerdictCache {
public:
    struct Entry {
        Verdict verdict = Verdict::Lost;
        bool proven = false;
    };
    // The verdict of `board`, solved now when it is not known yet (nullopt when cancelled).
    std::optional<Entry> verdictOf(const Board& board, const HintOptions& options);
    size_t size() const { return known_.size(); }

private:
    std::map<std::string, Entry> known_;
};

// How many undo steps lead back from `board` to the last point of its undo log from which a
// star can still be won (a line that reaches one was found), or -1 when no point can. Each
// point is solved with the options' budget, newest first.
struct Rescue {
    int undoSteps = -1;
    Verdict verdict = Verdict::Lost;  // the verdict of that point
    bool cancelled = false;
};
Rescue findRescue(const Board& board, VerdictCache& cache, const HintOptions& options = {});

}  // namespace solver
