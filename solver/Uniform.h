#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/CardInfo.h"
#include "solver/Solver.h"

// Uniform deals of a full 52-card deck on a plain layout: the table cards take the first
// cards of the shuffle in file order and the deck the rest in draw order. This is how the
// clear rates of well-known layouts are measured (the game's own pool keeps the four 13s in
// place, which these deals do not).
namespace solver {

// The table cards of a layout in the level file format (places, turns and props; the ids are
// not used), laid out with their covering; nullopt with the reason in `error` when the text
// has no card or more than 51.
std::optional<std::vector<CardInfo>> parseLayout(const std::string& text, std::string* error);

// Deal `number` (from 0) of the series of `seed` on `layout`.
Deal uniformDeal(const std::vector<CardInfo>& layout, unsigned seed, int number);

struct UniformStats {
    int deals = 0;
    int cleared = 0;
    int unknown = 0;
    double millis = 0;  // solve time over all deals
};
// Solves `deals` uniform deals of the series of `seed` on `threads` threads (0: every core).
UniformStats rateUniformDeals(const std::vector<CardInfo>& layout, int deals, unsigned seed,
                              int threads, const Options& options);

}  // namespace solver
