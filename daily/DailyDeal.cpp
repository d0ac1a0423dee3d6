#include "daily/DailyDeal.h"

#include <chrono>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "board/Rules.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "model/CardInfoManager.h"
#include "model/GameCfg.h"
#include "model/Level.h"
#include "solver/Solver.h"
#include "tools/assetgen/levels/LevelGen.h"
#include "tools/assetgen/levels/LevelModel.h"

namespace daily {

namespace {

constexpr int kShapeLevels = kLastShapeLevel - kFirstShapeLevel + 1;

}  // namespace

std::string parText(int par) {
    std::string text = GameCfg::getInstance()->getText("daily_par", "PAR %d");
    const size_t at = text.find("%d");
    if (at == std::string::npos) {
        return text + " " + std::to_string(par);
    }
    return text.replace(at, 2, std::to_string(par));
}

DailyDeal makeDailyDeal(const Date& date) {
    mf::random::Source stream(dateHash(date));
    DailyDeal deal;
    deal.date = date;
    std::uint64_t nodes = 0;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        // One draw a statement: the order of the draws is the same on every compiler.
        const int shapeDraw = stream.next();
        const int seedHigh = stream.next();
        const int seedLow = stream.next();
        const int shuffleDraw = stream.next();
        const int levelIndex = kFirstShapeLevel + shapeDraw % kShapeLevels;
        const std::uint64_t layoutSeed =
            (static_cast<std::uint64_t>(seedHigh) << 31) ^ static_cast<std::uint64_t>(seedLow);
        std::string family;
        const assetgen::levels::Level level =
            assetgen::levels::makeLevelFromSeed(levelIndex + 1, layoutSeed, &family);
        if (!assetgen::levels::checkLevel(level).empty()) {
            continue;
        }
        DailyDeal candidate;
        candidate.date = date;
        candidate.attempt = attempt;
        candidate.levelIndex = levelIndex;
        candidate.shuffle = static_cast<unsigned>(shuffleDraw);
        candidate.levelText = assetgen::levels::toJson(level);
        candidate.family = family;
        solver::Options options;
        options.nodeLimit = kSolverBudget;
        // Which attempt is proven within the budget picks the day's deal: the search runs as
        // it did when the first days were dealt, so that every version deals them alike.
        options.coveringBound = false;
        const solver::Result solved = solver::solve(solverDeal(candidate), options);
        nodes += solved.nodes;
        deal = std::move(candidate);
        if (solved.known && rules::isWin(solved.cardsLeft)) {
            deal.proven = true;
            deal.par = solved.score;
            deal.parCardsLeft = solved.cardsLeft;
            deal.solution = solved.moves;
            break;
        }
    }
    deal.nodes = nodes;
    return deal;
}

solver::Deal solverDeal(const DailyDeal& deal) {
    return solver::LevelDealer(deal.levelIndex, deal.levelText).deal(deal.shuffle);
}

BoardDeal boardDeal(const DailyDeal& deal) {
    // The draws of the solver's dealer: the pool shuffle, then the sword draw.
    mf::random::Source source(deal.shuffle);
    CCardInfoManager pool;
    pool.Shuffle(source);
    CLevel level(deal.levelIndex + 1, deal.levelText, pool);
    BoardDeal out;
    out.deal.levelIndex = deal.levelIndex;
    out.deal.table = std::move(level.floatList);
    out.deal.deck = std::move(level.deckList);
    out.swordDraw = source.fraction();
    return out;
}

DailyDeals& DailyDeals::instance() {
    static DailyDeals deals;
    return deals;
}

DailyDeals::DailyDeals() {
    // The generator's tables are made now, before this instance is complete, so that they are
    // destroyed after it at exit: its destructor waits for every deal still being made.
    assetgen::levels::makeLevelFromSeed(kFirstShapeLevel + 1, 0);
}

DailyDeals::~DailyDeals() {
    for (auto& [date, made] : deals_) {
        made.wait();
    }
}

void DailyDeals::request(const Date& date) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (deals_.count(date) != 0) {
        return;
    }
#ifdef __EMSCRIPTEN__
    const auto policy = std::launch::deferred;
#else
    const auto policy = std::launch::async;
#endif
    deals_[date] = std::async(policy, [date] {
                       const double start = mf::clock::monotonic();
                       DailyDeal deal = makeDailyDeal(date);
                       deal.millis = (mf::clock::monotonic() - start) * 1000;
#ifdef __GLIBC__
                       // The solver's tables are freed now; give their pages back rather than
                       // keep them in this thread's arena for the rest of the run.
                       malloc_trim(0);
#endif
                       return deal;
                   }).share();
}

// The log is the main thread's: the deal is told of there, once, when it is first taken.
void DailyDeals::tell(const DailyDeal& deal) {
    if (!told_.insert(deal.date).second) {
        return;
    }
    mf::log(
        "daily: the deal of %s follows level %d (%s), attempt %d, par %d with %d left, "
        "%llu states, %.0f ms",
        toString(deal.date).c_str(), deal.levelIndex + 1, deal.family.c_str(), deal.attempt,
        deal.par, deal.parCardsLeft, static_cast<unsigned long long>(deal.nodes), deal.millis);
    if (!deal.proven) {
        mf::log("daily: no deal of %s was proven winnable in %d attempts; the last is offered",
                toString(deal.date).c_str(), kMaxAttempts);
    }
}

const DailyDeal* DailyDeals::find(const Date& date) {
    request(date);
    std::shared_future<DailyDeal> made;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        made = deals_[date];
    }
    if (made.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
        return nullptr;
    }
    tell(made.get());
    return &made.get();
}

const DailyDeal& DailyDeals::get(const Date& date) {
    request(date);
    std::shared_future<DailyDeal> made;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        made = deals_[date];
    }
    tell(made.get());
    return made.get();
}

}  // namespace daily
