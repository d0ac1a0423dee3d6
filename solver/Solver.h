#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "solver/Deal.h"

// The exact solver of a deal: perfect play that sees every card, with no tools, no five more
// cards, no held swords and no undo. A sword card planted at the deal flies to the sword row
// when it is uncovered, and the hammer card releases the rocks when it is; neither is played
// by the solver. The search is depth first over a compact state of its own (the table as a
// bitset, the ivy cards played once, the deck position, the waste pile's top number and, when
// the score counts, the combo), with a transposition table and plays tried before draws,
// those that uncover most first. The fewest cards left are found goal by goal up from a lower
// bound, and the best score is then searched among the lines that leave no more.
namespace solver {

// A move: the id of the table card played, or kDraw for a draw from the deck.
constexpr int kDraw = 0;

struct Options {
    // The search gives up, answering "unknown", after expanding this many states.
    std::uint64_t nodeLimit = 3'000'000;
    // Whether the best score is searched as well (the combo then belongs to the state). Off,
    // the search ends at the first clear; `score` is then that line's.
    bool bestScore = true;
    // With the score off: when not negative, the search stops at the first line that leaves
    // this many cards or fewer, and `cardsLeft` is that line's (at most the fewest left is not
    // asked for, only whether the goal can be reached). Proving a goal out of reach costs the
    // full search, but most winnable deals answer after a few hundred states.
    int goal = -1;
    // With the score on: whether its bound reads the covering (the runs of plays the table
    // still needs) and the search starts from the fewest-left line's score. Off, the search
    // runs state for state as it did before those, and so answers "unknown" at the same node
    // limits: a caller whose choices hang on that (the daily deal) keeps them. It also picks
    // how the fewest-left search (which the best-score search runs first) goes, with the score
    // on or off: on, many short runs, first over the lines that draw only when no play is
    // open, each goal ending at the first line that meets it; off, as before.
    bool coveringBound = true;
    // When set, the search stops as at the node limit soon after this turns true (another
    // thread may set it while the search runs).
    const std::atomic<bool>* cancel = nullptr;
};

// A line of moves and where it ends.
struct Play {
    int cardsLeft = 0;
    int score = 0;
    std::vector<int> moves;
};

struct Result {
    bool known = false;  // false: the search stopped early, and nothing else here holds
    // When the search stopped early: the best complete line it had played out to an end
    // before then, if any. It is a real line, so its end is reachable, but a better one may be.
    bool partial = false;
    Play bestFound;
    bool cleared = false;
    int cardsLeft = 0;  // the fewest table cards left
    int stars = 0;      // the stars those cards left give
    int score = 0;      // the best score with that many cards left (see Options::bestScore)
    std::vector<int> moves;
    std::uint64_t nodes = 0;  // states expanded
};

Result solve(const Deal& deal, const Options& options = {});

// Stars of a level ended with `cardsLeft` table cards: 3, 2 or 1 with 0, 1 or 2 left, else 0.
int starsFor(int cardsLeft);

// A greedy player who sees only the face-up cards: plays the free matching card that uncovers
// most (the first in id order among equals), else draws, and stops when it can do neither.
Play playGreedy(const Deal& deal);

// The greedy player's cards left on the deal with its deck cut short, for every length at
// once: entry L (1 to the deck's size) is what it leaves when only the first L deck cards are
// dealt; entry 0 is unused. A shorter deck plays the same moves until it runs out.
std::vector<int> greedyLeftByDeck(const Deal& deal);

// Plays `moves` on the deal by the same rules. `legal` is false (with the move's index and the
// reason in `why`) at the first move the rules refuse; otherwise the end is in `play`, and
// `ended` tells whether the level is over (the table cleared, or no play and no draw left).
struct Replay {
    bool legal = true;
    bool ended = false;
    std::string why;
    Play play;
    std::vector<int> allowed;  // the moves allowed after the last one: plays by id, then a draw
};
Replay replay(const Deal& deal, const std::vector<int>& moves);

}  // namespace solver
