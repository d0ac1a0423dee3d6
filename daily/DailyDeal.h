#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "board/Board.h"
#include "daily/DailyDate.h"
#include "solver/Deal.h"

// The deal of a calendar day: a layout from the level generator's families and a shuffle of
// the pool, both drawn from the date, so every player meets the same deal on the same day.
// The solver proves a deal winnable before it is offered; its best score is the day's par.
//
// The date's hash seeds one stream of the engine's random source. Each attempt takes the next
// four draws of it: the level whose size, obstacles and deck the layout follows, two halves of
// the layout's seed, and the seed of the pool shuffle (which then also draws the planted
// sword, as a level's clock does). An attempt whose layout breaks a level rule, or whose deal
// the solver cannot prove winnable within its budget, gives way to the next.
namespace daily {

// The levels whose rules a daily layout follows (0-based, both included): past the first
// meeting with every obstacle, short of the longest tables.
constexpr int kFirstShapeLevel = 74;
constexpr int kLastShapeLevel = 239;
// Attempts before a date gives up proving and offers its last layout unproven.
constexpr int kMaxAttempts = 32;
// States the solver expands for one attempt before it answers "unknown".
constexpr std::uint64_t kSolverBudget = 150'000;

struct DailyDeal {
    Date date;
    int attempt = 0;            // the attempt of the date's stream that gave the deal
    int levelIndex = 0;         // the level whose rules the deal follows
    unsigned shuffle = 0;       // the seed of the pool shuffle and the sword draw
    std::string levelText;      // the layout as a level file
    std::string family;         // the layout family
    bool proven = false;        // the solver proved it winnable
    int par = 0;                // the solver's best score
    int parCardsLeft = 0;       // the fewest cards left with perfect play
    std::vector<int> solution;  // a line that reaches the par (solver moves)
    std::uint64_t nodes = 0;    // states the solver expanded over every attempt
    double millis = 0;          // how long making it took
};

// What the play and result screens keep of the daily deal they show.
struct DailyPlay {
    Date date;
    int par = 0;
};

// The par as the screens show it ("PAR 5030" in the device language).
std::string parText(int par);

// The deal of `date` (deterministic; takes the solver's time).
DailyDeal makeDailyDeal(const Date& date);

// The deal the solver sees.
solver::Deal solverDeal(const DailyDeal& deal);

// What the play screen deals: the table and deck with the shuffle's faces, and the draw that
// decides a planted sword, as the solver saw them. The held swords and the screen are added by
// the caller.
struct BoardDeal {
    Board::Deal deal;
    double swordDraw = 0;
};
BoardDeal boardDeal(const DailyDeal& deal);

// The deals asked for in this run, each made once on a thread of its own so that no frame
// waits for the solver (in the browser, with no threads, on the first question after asking).
// Asked from the main thread only; the threads that make the deals touch nothing shared.
class DailyDeals {
public:
    static DailyDeals& instance();
    // Starts making the deal of `date` unless it is made or under way.
    void request(const Date& date);
    // The deal once it is made, else nullptr (it is asked for then).
    const DailyDeal* find(const Date& date);
    // The deal, waiting for it when it is still being made.
    const DailyDeal& get(const Date& date);

private:
    DailyDeals();
    ~DailyDeals();
    void tell(const DailyDeal& deal);

    std::mutex mutex_;
    std::set<Date> told_;  // main thread only
    std::map<Date, std::shared_future<DailyDeal>> deals_;
};

}  // namespace daily
