#include "solver/Hint.h"

#include <algorithm>
#include <set>

#include "solver/Solver.h"

namespace solver {

const char* verdictName(Verdict v) {
    switch (v) {
        case Verdict::Clear:
            return "clear";
        case Verdict::Star:
            return "star";
        case Verdict::Lost:
            break;
    }
    return "lost";
}

Verdict verdictFor(int cardsLeft) {
    return cardsLeft <= 0            ? Verdict::Clear
           : starsFor(cardsLeft) > 0 ? Verdict::Star
                                     : Verdict::Lost;
}

Deal positionOf(const Board& board) {
    Deal deal;
    const rules::Releases released = board.releases();
    for (const Board::CardRef c : board.table()) {
        CardInfo info = board.info(c);
        const Board::Card& k = board.card(c);
        if ((k.prop == PropIvy && k.ivyCleared) || (k.prop == PropSnow && released.snow) ||
            (k.prop == PropRedSnow && released.redSnow) ||
            (k.prop == PropRocks && released.rocks)) {
            info.prop = PropNone;
        }
        // Only the cards still on the table cover it now.
        std::erase_if(info.coveredBy, [&board](int id) {
            const Board::CardRef over = board.tableCard(id);
            return over == Board::kNoCard || board.card(over).place != Board::Place::Table;
        });
        deal.table.push_back(std::move(info));
    }
    if (!board.waste().empty()) {
        deal.deck.push_back(board.info(board.waste().back()));
    }
    for (auto it = board.deck().rbegin(); it != board.deck().rend(); ++it) {
        deal.deck.push_back(board.info(*it));
    }
    deal.combo = board.comboCount();
    return deal;
}

namespace {

// For a search stopped by its budget: the best line it played out, or the greedy player's
// when that ends better or the search played none out. Either is a real line.
Play bestLine(const Deal& deal, const Result& r) {
    Play greedy = playGreedy(deal);
    if (r.partial && r.bestFound.cardsLeft <= greedy.cardsLeft) {
        return r.bestFound;
    }
    return greedy;
}

Hint hintFrom(const Board& board, const std::vector<int>& moves, int cardsLeft, bool proven) {
    Hint h;
    h.cardsLeft = cardsLeft;
    h.verdict = verdictFor(cardsLeft);
    // A cleared table is the best end there is, whether or not the search was finished.
    h.proven = proven || cardsLeft == 0;
    if (board.waste().empty()) {
        // The deal laid the deck's next card on the pile; here the player draws it.
        h.move = board.canDraw() ? Hint::Move::Draw : Hint::Move::None;
        return h;
    }
    if (moves.empty()) {
        return h;
    }
    if (moves.front() == kDraw) {
        h.move = Hint::Move::Draw;
        return h;
    }
    h.move = Hint::Move::Play;
    h.cardId = moves.front();
    h.card = board.tableCard(h.cardId);
    return h;
}

// The search of the fewest cards left alone, within the hint's budget.
Options fewestLeft(const HintOptions& options) {
    Options o;
    o.bestScore = false;
    o.nodeLimit = options.nodeLimit;
    o.cancel = options.cancel;
    return o;
}

// Whether the solver's state can hold the position (a broken level file may deal more).
bool fits(const Deal& deal) {
    const auto ivy = std::count_if(deal.table.begin(), deal.table.end(),
                                   [](const CardInfo& c) { return c.prop == PropIvy; });
    return deal.table.size() <= kMaxTableCards && deal.deck.size() <= kMaxDeckCards && ivy <= 64;
}

bool cancelled(const HintOptions& options) {
    return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
}

}  // namespace

Hint findHint(const Board& board, const HintOptions& options) {
    Hint none;
    if (board.hasEnded() || !board.isPlayable()) {
        none.cardsLeft = board.hasEnded() ? board.cardsLeft() : board.tableCount();
        none.verdict = verdictFor(none.cardsLeft);
        none.proven = true;
        return none;
    }
    const Deal deal = positionOf(board);
    if (!fits(deal)) {
        none.cardsLeft = board.tableCount();
        none.verdict = verdictFor(none.cardsLeft);
        return none;
    }
    const Result fewest = solve(deal, fewestLeft(options));
    if (cancelled(options)) {
        none.cancelled = true;
        return none;
    }
    std::uint64_t nodes = fewest.nodes;
    if (!fewest.known) {
        const Play line = bestLine(deal, fewest);
        Hint h = hintFrom(board, line.moves, line.cardsLeft, false);
        h.nodes = nodes;
        return h;
    }
    // The fewest cards left is proven; the best score among the lines that reach it, when the
    // budget allows.
    if (fewest.nodes >= options.nodeLimit) {
        Hint h = hintFrom(board, fewest.moves, fewest.cardsLeft, true);
        h.nodes = nodes;
        return h;
    }
    Options best;
    best.nodeLimit = options.nodeLimit - fewest.nodes;
    best.cancel = options.cancel;
    const Result scored = solve(deal, best);
    nodes += scored.nodes;
    if (cancelled(options)) {
        none.cancelled = true;
        return none;
    }
    const Result& use = scored.known && scored.cardsLeft == fewest.cardsLeft ? scored : fewest;
    Hint h = hintFrom(board, use.moves, fewest.cardsLeft, true);
    h.nodes = nodes;
    return h;
}

std::optional<VerdictCache::Entry> VerdictCache::verdictOf(const Board& board,
                                                           const HintOptions& options) {
    const Deal deal = positionOf(board);
    if (!fits(deal)) {
        return Entry{verdictFor(board.tableCount()), false};
    }
    const std::string key = toJson(deal);
    if (const auto it = known_.find(key); it != known_.end()) {
        return it->second;
    }
    const Result r = solve(deal, fewestLeft(options));
    if (cancelled(options)) {
        return std::nullopt;
    }
    Entry e{verdictFor(r.cardsLeft), true};
    if (!r.known) {
        const int left = bestLine(deal, r).cardsLeft;
        e = {verdictFor(left), left == 0};
    }
    known_.emplace(key, e);
    return e;
}

Rescue findRescue(const Board& board, VerdictCache& cache, const HintOptions& options) {
    Rescue out;
    Board back = board;
    for (int steps = 1; back.canUndo(); ++steps) {
        back.undo();
        const auto v = cache.verdictOf(back, options);
        if (!v) {
            out.cancelled = true;
            return out;
        }
        if (v->verdict != Verdict::Lost) {
            out.undoSteps = steps;
            out.verdict = v->verdict;
            return out;
        }
    }
    return out;
}

}  // namespace solver
