// moonfold-levels: the exact solver and the rating of the levels from the command line.
//
//   moonfold-levels solve N --clock T     level N (0-based) as the game deals it at clock T
//   moonfold-levels solve --deal FILE     an explicit deal (docs/deal.md)
//   moonfold-levels deal N --clock T      prints the deal of level N at clock T
//   moonfold-levels rate                  every level over K shuffles, CSV and chart
//   moonfold-levels check LAYOUT          uniform deals of 52 cards on a layout file
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/Rules.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "model/CardInfoManager.h"
#include "model/Level.h"
#include "solver/Deal.h"
#include "solver/Script.h"
#include "solver/Solver.h"
#include "solver/Uniform.h"
#include "tools/levels/Rate.h"

#ifndef MOONFOLD_DEFAULT_ASSETS
// Applies only when the build does not define the macro itself; --assets overrides it at run time.
#define MOONFOLD_DEFAULT_ASSETS "assets"
#endif

namespace {

// Level numbers on the command line are 0-based, so the highest is kLevels - 1 = 899; the range
// checks, the default range of rate and the error messages take their bound from here.
constexpr int kLevels = 900;

const char* kUsage =
    "usage: moonfold-levels solve N --clock T [options]\n"
    "       moonfold-levels solve --deal FILE [options]\n"
    "       moonfold-levels deal N --clock T [--assets DIR]\n"
    "       moonfold-levels rate [--shuffles K] [--levels A-B] [--threads N] [--clock T]\n"
    "                            [--csv FILE] [--chart FILE] [--limit NODES] [--assets DIR]\n"
    "       moonfold-levels check LAYOUT [--deals N] [--seed S] [--threads N]\n"
    "solve options: --assets DIR, --limit NODES (states searched before \"unknown\"),\n"
    "               --fast (fewest cards left only, no best score), --script FILE (a script\n"
    "               for moonfold --headless --level N --clock T that plays the moves)\n";

// The command line after parsing, with the defaults for options not given. One struct serves every
// command, and a command ignores the fields it has no use for. Numbers stay long long so that
// toNumber can fill them; the ranges in parseArgs keep the later casts to int and unsigned from
// losing digits.
struct Args {
    std::string command;
    std::vector<std::string> positional;
    std::string assets = MOONFOLD_DEFAULT_ASSETS;
    std::string dealFile, scriptFile, csv = "levels.csv", chart = "levels.png";
    long long clock = 0;
    // Needed because 0 is a valid clock: without the flag, "--clock 0" could not be told from no
    // clock at all.
    bool clockGiven = false;
    long long shuffles = 1000, deals = 10000, seed = 1, threads = 0;
    // -1 means not given; solverOptions and runRate then fall back on their own limits.
    long long limit = -1;
    int first = 0, last = kLevels - 1;
    bool fast = false;
};

// Accepts a decimal number within lo..hi, both included, and writes `out` only on success, so a
// default already in it survives a failure.
bool toNumber(const std::string& s, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    // strtoll reports overflow through errno but does not clear it on success, so a leftover value
    // would make a good number fail.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // The empty string needs its own test: strtoll reads it as 0 and leaves `end` on the
    // terminator, which looks like success. The test of *end turns down trailing text such as
    // "12x".
    if (s.empty() || *end != '\0' || errno != 0 || v < lo || v > hi) {
        return false;
    }
    out = v;
    return true;
}

// False with a message on stderr for a bad command line.
bool parseArgs(int argc, char** argv, Args& a) {
    if (argc < 2) {
        return false;
    }
    a.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string o = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string v = hasValue ? argv[i + 1] : "";
        // These two helpers take the option's value from the next argument and step `i` over it,
        // so that the loop does not read the value again as an option or a positional. On failure
        // they print the message themselves, and the loop only has to stop.
        auto number = [&](long long lo, long long hi, long long& out) {
            if (!hasValue || !toNumber(v, lo, hi, out)) {
                std::fprintf(stderr, "moonfold-levels: %s needs a number from %lld to %lld\n",
                             o.c_str(), lo, hi);
                return false;
            }
            ++i;
            return true;
        };
        // Takes the next argument as it stands, even one that begins with a dash.
        auto text = [&](std::string& out) {
            if (!hasValue) {
                std::fprintf(stderr, "moonfold-levels: %s needs a value\n", o.c_str());
                return false;
            }
            out = v;
            ++i;
            return true;
        };
        bool ok = true;
        if (o == "--clock") {
            ok = number(0, 4294967295LL, a.clock);
            a.clockGiven = true;
        } else if (o == "--assets") {
            ok = text(a.assets);
        } else if (o == "--deal") {
            ok = text(a.dealFile);
        } else if (o == "--script") {
            ok = text(a.scriptFile);
        } else if (o == "--csv") {
            ok = text(a.csv);
        } else if (o == "--chart") {
            ok = text(a.chart);
        } else if (o == "--shuffles") {
            ok = number(1, 1000000, a.shuffles);
        } else if (o == "--deals") {
            ok = number(1, 10000000, a.deals);
        } else if (o == "--seed") {
            ok = number(0, 4294967295LL, a.seed);
        } else if (o == "--threads") {
            ok = number(1, 1024, a.threads);
        } else if (o == "--limit") {
            ok = number(1, 1000000000, a.limit);
        } else if (o == "--fast") {
            a.fast = true;
        } else if (o == "--levels") {
            std::string range;
            long long lo = 0, hi = 0;
            ok = text(range);
            const size_t dash = range.find('-');
            // The first toNumber sets `lo` before the second uses it as its lower bound, which is
            // what enforces A <= B: "5-10" gives 5 and 10, while "10-5" fails because 5 is below
            // 10. A missing A, as in "-5", fails as an empty number.
            if (ok && (dash == std::string::npos ||
                       !toNumber(range.substr(0, dash), 0, kLevels - 1, lo) ||
                       !toNumber(range.substr(dash + 1), lo, kLevels - 1, hi))) {
                std::fprintf(stderr, "moonfold-levels: --levels takes A-B, 0 <= A <= B <= %d\n",
                             kLevels - 1);
                ok = false;
            }
            a.first = int(lo);
            // After a failure these may hold half a range, but the check of `ok` below then ends
            // the parse.
            a.last = int(hi);
        } else if (!o.empty() && o[0] == '-') {
            std::fprintf(stderr, "moonfold-levels: unknown option %s\n", o.c_str());
            ok = false;
        } else {
            a.positional.push_back(o);
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Reads the level's file from the assets directory. `index` is 0-based while file names count from
// 1, so index 0 asks for fileName(1). An empty file counts as unreadable, since the returned text
// is the only sign of success.
bool levelText(const Args& a, int index, std::string& text) {
    mf::FileUtils::getInstance()->setSearchPaths({a.assets});
    text = mf::FileUtils::getInstance()->getStringFromFile(CLevel::fileName(index + 1));
    if (text.empty()) {
        std::fprintf(stderr, "moonfold-levels: cannot read %s in %s\n",
                     CLevel::fileName(index + 1).c_str(), a.assets.c_str());
        return false;
    }
    return true;
}

// The level of the command line ("N --clock T") or the deal file ("--deal FILE").
bool loadDeal(const Args& a, solver::Deal& deal, int& levelIndex) {
    // Stays -1 for a deal file, which belongs to no level; runSolve uses that to leave out the
    // level line and passes it on to scriptFor.
    levelIndex = -1;
    if (!a.dealFile.empty()) {
        std::string text, error;
        if (!mf::FileUtils::readFile(a.dealFile, text)) {
            std::fprintf(stderr, "moonfold-levels: cannot read %s\n", a.dealFile.c_str());
            return false;
        }
        const auto d = solver::parseDeal(text, &error);
        if (!d) {
            std::fprintf(stderr, "moonfold-levels: %s is not a deal: %s\n", a.dealFile.c_str(),
                         error.c_str());
            return false;
        }
        deal = *d;
        return true;
    }
    long long n = 0;
    // The command word is not among the positionals, so N must be the only one. The clock is
    // required because it chooses the shuffle.
    if (a.positional.size() != 1 || !toNumber(a.positional[0], 0, kLevels - 1, n) ||
        !a.clockGiven) {
        std::fprintf(stderr,
                     "moonfold-levels: give a level from 0 to %d and --clock T, or "
                     "--deal FILE\n",
                     kLevels - 1);
        return false;
    }
    std::string text;
    if (!levelText(a, int(n), text)) {
        return false;
    }
    deal = solver::LevelDealer(int(n), text).deal(a.clock);
    levelIndex = int(n);
    return true;
}

// Turns the command line into solver options. Without --limit the solver's own default node limit
// stays; `fast` switches off the search for the best score.
solver::Options solverOptions(const Args& a, bool fast) {
    solver::Options o;
    if (a.limit > 0) {
        o.nodeLimit = std::uint64_t(a.limit);
    }
    o.bestScore = !fast;
    return o;
}

// The exit code tells the outcomes apart: 0 for a settled deal, 1 when the script cannot be
// written, 2 when the deal cannot be loaded and 3 when the search ran out of states. Clearable or
// not makes no difference to the code.
int runSolve(const Args& a) {
    solver::Deal deal;
    int level = -1;
    if (!loadDeal(a, deal, level)) {
        return 2;
    }
    const double t0 = mf::clock::monotonic();
    const solver::Result r = solver::solve(deal, solverOptions(a, a.fast));
    const double ms = (mf::clock::monotonic() - t0) * 1000;
    if (level >= 0) {
        std::printf("level %d (Lv.%d), clock %lld\n", level, level + 1, a.clock);
    }
    std::printf("table %zu cards, deck %zu cards\n", deal.table.size(), deal.deck.size());
    // Leaves before the script is written, so an unknown result does not touch the file of
    // --script.
    if (!r.known) {
        std::printf("result: unknown (the search stopped after %llu states)\n",
                    static_cast<unsigned long long>(r.nodes));
        return 3;
    }
    std::printf("clearable: %s\n", r.cleared ? "yes" : "no");
    std::printf("fewest cards left: %d (%d stars)\n", r.cardsLeft, r.stars);
    std::printf("%s: %d\n", a.fast ? "score of this line" : "best score", r.score);
    std::string moves;
    for (const int m : r.moves) {
        // Every move but the first gets a leading space; kDraw is spelled out because it is a
        // marker, not a card number to print.
        moves += (moves.empty() ? "" : " ") + (m == solver::kDraw ? "draw" : std::to_string(m));
    }
    std::printf("moves (%zu): %s\n", r.moves.size(), moves.c_str());
    std::printf("searched %llu states in %.3f ms\n", static_cast<unsigned long long>(r.nodes), ms);
    if (!a.scriptFile.empty()) {
        if (!mf::FileUtils::writeFileAtomically(a.scriptFile,
                                                solver::scriptFor(deal, r.moves, level))) {
            std::fprintf(stderr, "moonfold-levels: cannot write %s\n", a.scriptFile.c_str());
            return 1;
        }
    }
    return 0;
}

int runDeal(const Args& a) {
    solver::Deal deal;
    int level = -1;
    if (!loadDeal(a, deal, level)) {
        return 2;
    }
    std::fputs(solver::toJson(deal).c_str(), stdout);
    return 0;
}

int runRate(const Args& a) {
    std::vector<int> indexes;
    std::vector<std::string> texts;
    // All the files are read before any deal is rated, so one unreadable level ends the run at
    // once and not after minutes of searching.
    for (int n = a.first; n <= a.last; ++n) {
        std::string text;
        if (!levelText(a, n, text)) {
            return 2;
        }
        indexes.push_back(n);
        texts.push_back(std::move(text));
    }
    levels::RateOptions o;
    o.shuffles = int(a.shuffles);
    o.threads = int(a.threads);
    // Without --clock, the rating's own first clock has to stay; copying a.clock regardless would
    // replace it with 0.
    if (a.clockGiven) {
        o.firstClock = a.clock;
    }
    o.solver = solverOptions(a, true);
    // solverOptions leaves the solver's default limit when --limit is absent; a rating runs so
    // many searches that it needs its own, set here.
    if (a.limit <= 0) {
        o.solver.nodeLimit = levels::kRateNodeLimit;
    }
    const double t0 = mf::clock::monotonic();
    const auto ratings = levels::rateLevels(indexes, texts, o);
    const double seconds = mf::clock::monotonic() - t0;
    // The CSV goes first, so it is already on disk if the chart then fails.
    if (!mf::FileUtils::writeFileAtomically(a.csv, levels::toCsv(ratings))) {
        std::fprintf(stderr, "moonfold-levels: cannot write %s\n", a.csv.c_str());
        return 1;
    }
    if (!levels::writeChart(ratings, a.chart)) {
        std::fprintf(stderr, "moonfold-levels: cannot write %s\n", a.chart.c_str());
        return 1;
    }
    long long deals = 0, unknown = 0, starUnknown = 0;
    double cleared = 0, star = 0, greedy = 0;
    for (const auto& r : ratings) {
        deals += r.shuffles;
        unknown += r.unknown;
        starUnknown += r.starUnknown;
        cleared += r.cleared;
        // Stars proved in unknown deals count too: stars[1] covers only the deals whose fewest
        // cards left is settled.
        star += r.stars[1] + r.starsOfUnknown;
        greedy += r.greedyWins;
    }
    // These shares are over all deals, so an unsettled deal counts as a miss, whereas the clear
    // rate in the CSV leaves it out. With 1,000 deals, 50 unknown and 900 cleared, this prints
    // 90.0% and the CSV has 900 / 950 = 0.9474. `deals` is at least 1, as the range of levels is
    // never empty and --shuffles starts at 1.
    std::printf(
        "%zu levels, %lld deals in %.1f s; unknown %lld (a star unsettled in %lld); cleared "
        "%.1f%%, at least one star %.1f%%, greedy wins %.1f%%\nwrote %s and %s\n",
        ratings.size(), deals, seconds, unknown, starUnknown, 100 * cleared / double(deals),
        100 * star / double(deals), 100 * greedy / double(deals), a.csv.c_str(), a.chart.c_str());
    return 0;
}

int runCheck(const Args& a) {
    if (a.positional.size() != 1) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    std::string text, error;
    if (!mf::FileUtils::readFile(a.positional[0], text)) {
        std::fprintf(stderr, "moonfold-levels: cannot read %s\n", a.positional[0].c_str());
        return 2;
    }
    const auto layout = solver::parseLayout(text, &error);
    if (!layout) {
        std::fprintf(stderr, "moonfold-levels: %s: %s\n", a.positional[0].c_str(), error.c_str());
        return 2;
    }
    const solver::UniformStats s = solver::rateUniformDeals(*layout, int(a.deals), unsigned(a.seed),
                                                            int(a.threads), solverOptions(a, true));
    // The rate and its error rest on the settled deals alone. The error is that of a proportion,
    // sqrt(p(1 - p) / n): 8,000 cleared of 10,000 known gives p = 0.8 and 0.004, printed as 0.40
    // points. With nothing known, p is 0 and the max below avoids dividing by zero.
    const double known = double(s.deals - s.unknown);
    const double p = known > 0 ? s.cleared / known : 0;
    std::printf(
        "%d uniform deals of 52 cards: %d table, %d deck; cleared %d (%.2f%% +- %.2f "
        "points, one standard error); unknown %d; %.3f ms a deal\n",
        s.deals, int(layout->size()), 52 - int(layout->size()), s.cleared, 100 * p,
        100 * std::sqrt(p * (1 - p) / std::max(known, 1.0)), s.unknown,
        s.millis / std::max(s.deals, 1));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    // Options are checked before the command is looked at, so a bad option ends with the usage and
    // code 2 whatever the command.
    if (!parseArgs(argc, argv, a)) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    if (a.command == "solve") {
        return runSolve(a);
    }
    if (a.command == "deal") {
        return runDeal(a);
    }
    if (a.command == "rate") {
        return runRate(a);
    }
    if (a.command == "check") {
        return runCheck(a);
    }
    std::fprintf(stderr, "%s", kUsage);
    return 2;
}
