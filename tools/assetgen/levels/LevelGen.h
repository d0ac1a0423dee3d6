#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/assetgen/levels/LevelModel.h"

// The level generator: builds level number 1 to 900 from a seed made of its number, so every run
// gives the same levels. Each level is a layout of one family (peaks, pyramid, wall, arcs, fans,
// columns, diamond or a mix of small shapes), fitted into the play area of every design size,
// with the obstacles of its place in the game and a deck.
namespace assetgen::levels {

// The obstacles a level may carry.
enum class Obstacle { Ice, Ivy, Rocks, Rice };

// The first level that carries each obstacle; every obstacle comes alone on its first levels.
int introLevel(Obstacle o);

// How hard level `number` is meant to be, 0 (the first level) to 1: it rises with the number and
// within each page of ten levels.
double difficulty(int number);

// The greedy player's win rate (0 to 1) the generator aims level `number` at.
double greedyTarget(int number);

// The longest chain of cards of a level that must leave in one fixed order (each lies on the
// one before it), and the most the generator lets level `number` have.
int chainOf(const Level& level);
int chainLimit(int number);

// The names of the layout sub-shapes (a family with one of its variants), and the one that
// level `number` is built from.
std::vector<std::string> layoutNames();
std::string layoutOf(int number);

// One layout of the named sub-shape drawn from `seed`, of `lo` to `hi` cards (within 20 to
// 60), placed in the play area of every design size: the cards' places and turns in laying
// order, every id 0. Empty when the name is unknown or the sub-shape cannot make that count.
std::vector<LevelCard> makeLayout(const std::string& name, uint64_t seed, int lo, int hi);

// What the generator's search chose for a level: the candidate, its easing (each step two
// cards fewer), the deck length and the sub-shape (its index in layoutNames(); -1 the
// plan's).
struct LevelTuning {
    int attempt = 0;
    int ease = 0;
    int deck = kMaxDeck;
    int shape = -1;
};
struct TunedLevel {
    Level level;
    LevelTuning tuning;
    bool met = false;  // whether it meets the aims on the trial deals
    int losses = 0;    // trial deals perfect play ended without a star
    double miss = 0;   // how far the greedy trial rate lies from the curve
};

// The search for level `number` built of sub-shape `shape` (-1: the plan's): candidates are
// rated on trial deals of their own (the greedy player on every deck length, perfect play on
// the chosen one) until one lies near the curve with perfect play ending with a star on nearly
// every deal; else the best one. With `accept` given, a candidate that meets those aims is
// taken only when `accept` holds for it too (its deck cut to the chosen length), else the
// search goes on.
TunedLevel tuneLevel(int number, int shape = -1,
                     const std::function<bool(const Level&)>& accept = {});

// The pinned level `number` with its choice, or nothing when there is no pin or it no longer
// makes a level.
std::optional<TunedLevel> pinnedLevel(int number);

// The pinned level `number` with only its deck length chosen afresh on its trial deals, as
// the search chooses it; empty when there is no pin or it no longer makes a level.
TunedLevel retuneDeck(int number);

// The clocks a level is dealt at to rate it: `blocks` runs of consecutive clocks starting
// `spacing` apart from `first`. Deal k takes the next clock of run k % blocks, so that the
// first deals of a sample come from every run alike; as many runs as deals are clocks spaced
// evenly.
struct DealClocks {
    long long first = 0;
    long long spacing = 1;
    int blocks = 1;
    long long at(int k) const { return first + (k % blocks) * spacing + k / blocks; }
};

// The greedy player's and perfect play's rates of a star on `deals` deals of level `number`
// (its file's `text`) at `clocks`: the greedy player's over every deal, perfect play's over
// the first `solved` (all when negative); perfect play searches where the greedy player
// fails, and a deal it cannot settle in `nodeLimit` states counts as lost.
struct DealRates {
    double greedy = 0;
    double star = 0;
};
DealRates rateOnDeals(int number, const std::string& text, const DealClocks& clocks, int deals,
                      std::uint64_t nodeLimit, int solved = -1);

// Whether a level meets the aims on deals of clocks of their own (neither the trial deals' nor
// the whole-pack test's nor the rating's), in runs of consecutive clocks as a rating deals
// them: the greedy player's rate over 4,000 deals lies within 2 points of the curve and over
// each of three runs of 1,000 consecutive clocks within 4.5 points, and perfect play, with
// every deal settled, ends with a star on 98.5 % of 200 deals or else on 96.5 % of 1,000. When
// it does not, `why` receives what missed.
bool holdsOnFreshDeals(int number, const Level& level, std::string* why = nullptr);

// Whether the greedy player's rate on level `number` stays near the curve whichever run of
// consecutive clocks deals it: each of six runs of 1,000 at starts of the generator's own lies
// within 3 points. A stricter form of the runs in holdsOnFreshDeals, for levels a rating found
// off the curve though they pass that. When it does not, `why` receives the run that missed.
bool steadyOnRuns(int number, const Level& level, std::string* why = nullptr);

// Whether the greedy player's rate on level `number` over the 1,000 consecutive clocks from
// `start` lies within `slack` (a share, 0.04 for 4 points) of the curve. When it does not,
// `why` receives the run's rate.
bool nearCurveOnRun(int number, const Level& level, long long start, double slack,
                    std::string* why = nullptr);

// The sub-shape the plan gives level `number`, and whether `shape` may stand at level
// `number` among the sub-shapes `shapes` of all levels (by number − 1): simple enough for the
// first ten levels and at most three times in any 20 levels in a row.
int plannedShape(int number);
bool shapeFits(const std::vector<int>& shapes, int number, int shape);

// The source text of the pinned choices (LevelTuning.inc) for all levels in order.
std::string tuningText(const std::vector<LevelTuning>& tunings);

// Builds level `number` (1 to 900) from its pinned choice, searching afresh when there is
// none or it no longer makes a level; `family`, when given, receives the name of its layout
// sub-shape.
Level makeLevel(int number, std::string* family = nullptr);

// Builds a level of the size, obstacles, easing and deck length of level `number` from `seed`
// in place of the number's own: the same rules, another layout of the sub-shape the seed picks
// (the daily deal's). A level that no sub-shape could make is returned empty; `checkLevel`
// tells.
Level makeLevelFromSeed(int number, uint64_t seed, std::string* family = nullptr);

}  // namespace assetgen::levels
