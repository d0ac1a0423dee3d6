#include "solver/Solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "board/Rules.h"

namespace solver {

int starsFor(int cardsLeft) {
    return cardsLeft >= 0 && cardsLeft < 3 ? 3 - cardsLeft : 0;
}

namespace {

// A set of table cards by index, in W words of 64.
template <int W>
struct Bits {
    std::array<std::uint64_t, W> w{};

    bool test(int i) const { return ((w[size_t(i >> 6)] >> (i & 63)) & 1u) != 0; }
    void set(int i) { w[size_t(i >> 6)] |= std::uint64_t(1) << (i & 63); }
    void reset(int i) { w[size_t(i >> 6)] &= ~(std::uint64_t(1) << (i & 63)); }
    bool intersects(const Bits& o) const {
        for (int k = 0; k < W; ++k) {
            if ((w[size_t(k)] & o.w[size_t(k)]) != 0) {
                return true;
            }
        }
        return false;
    }
    // Whether some member of `o` is not in this set.
    bool lacksSomeOf(const Bits& o) const {
        for (int k = 0; k < W; ++k) {
            if ((o.w[size_t(k)] & ~w[size_t(k)]) != 0) {
                return true;
            }
        }
        return false;
    }
    bool any() const {
        for (const std::uint64_t x : w) {
            if (x != 0) {
                return true;
            }
        }
        return false;
    }
    int count() const {
        int n = 0;
        for (const std::uint64_t x : w) {
            n += std::popcount(x);
        }
        return n;
    }
    Bits operator&(const Bits& o) const {
        Bits b;
        for (int k = 0; k < W; ++k) {
            b.w[size_t(k)] = w[size_t(k)] & o.w[size_t(k)];
        }
        return b;
    }
    // Calls f(i) for every member, ascending.
    template <class F>
    void forEach(F&& f) const {
        for (int k = 0; k < W; ++k) {
            for (std::uint64_t x = w[size_t(k)]; x != 0; x &= x - 1) {
                f(k * 64 + std::countr_zero(x));
            }
        }
    }
    bool operator==(const Bits&) const = default;
};

enum Kind : std::uint8_t { Plain, Hammer, Sword };

// One position of a level: which cards are on the table, which ivy cards have sent their copy,
// how far the deck is drawn, the waste pile's top number (0: an empty pile) and the combo
// (kept only when the score counts; combos from 5 on score alike).
template <int W>
struct State {
    Bits<W> table;
    std::uint64_t ivy = 0;
    std::uint8_t deckPos = 0;
    std::uint8_t top = 0;
    std::uint8_t combo = 0;
    bool operator==(const State&) const = default;

    std::uint64_t hash() const {
        std::uint64_t h = ivy * 0x9E3779B97F4A7C15ull;
        for (const std::uint64_t x : table.w) {
            h = (h ^ x) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 31;
        }
        h ^= (std::uint64_t(deckPos) << 16) | (std::uint64_t(top) << 8) | combo;
        h *= 0x94D049BB133111EBull;
        return h ^ (h >> 29);
    }
};

constexpr int kComboCap = 5;
// The budget of the first run of a search that restarts, and how far a run's mix may move a
// play in the order (in sixteenths of a card under it).
constexpr std::uint64_t kFirstRun = 512;
constexpr std::uint64_t kShuffleSpan = 16;
// The unit of the runs' budgets in the plan of many short runs.
constexpr std::uint64_t kRunUnit = 256;

// The n-th term (from 0) of the sequence 1 1 2 1 1 2 4 1 1 2 1 1 2 4 8 ...: the runs of each
// budget take about as many states as those of every other, so a search that needs one lucky order
// of equal plays finds it after many cheap runs, and one that needs a long run still gets one
// within a small factor of its length.
std::uint64_t lubyTerm(std::uint64_t n) {
    // The sequence is made of blocks of 2^k - 1 terms, each two copies of the block before
    // it followed by 2^(k-1); find the smallest block holding term n, then walk into it.
    std::uint64_t size = 1;
    int power = 0;
    while (size < n + 1) {
        ++power;
        size = 2 * size + 1;
    }
    while (size - 1 != n) {
        size = (size - 1) / 2;
        --power;
        n %= size;
    }
    return std::uint64_t(1) << power;
}
constexpr int kScoreRange = 1 << 22;  // more than any score a deal can give

// The deal in the solver's terms, with the rules of play over the compact state.
template <int W>
class Board {
public:
    struct Card {
        int id = 0;
        int number = 0;
        Kind kind = Plain;
        PropCardType prop = PropNone;
        int ivyBit = -1;
        Bits<W> coverers;        // the cards lying on this one
        std::vector<int> lying;  // the cards this one lies on, ascending
        int depth = 0;           // the cards under this one, directly or not
        Bits<W> under;           // those cards
        // The cards whose number is a neighbour of this one's and that do not lie under it:
        // those whose play this one may follow in the same run.
        Bits<W> before;
    };

    explicit Board(const Deal& deal) {
        const int n = int(deal.table.size());
        cards_.resize(size_t(n));
        std::vector<int> indexOf;
        for (int i = 0; i < n; ++i) {
            const CardInfo& c = deal.table[size_t(i)];
            Card& k = cards_[size_t(i)];
            k.id = c.id;
            k.number = c.number;
            k.kind = c.suit == SuitHammer ? Hammer : c.suit == SuitSword ? Sword : Plain;
            k.prop = c.prop;
            if (c.prop == PropIvy && ivyCount_ < 64) {
                k.ivyBit = ivyCount_++;
                ivyCards_.set(i);
                ivyCardOf_.push_back(i);
            }
            if (c.prop == PropIce) {
                ice_.set(i);
                hasIce_ = true;
            }
            if (c.prop == PropRice) {
                rice_.set(i);
                hasRice_ = true;
            }
            if (k.kind == Hammer) {
                hammers_.set(i);
            }
            if (size_t(c.id) >= indexOf.size()) {
                indexOf.resize(size_t(c.id) + 1, -1);
            }
            indexOf[size_t(c.id)] = i;
        }
        for (int i = 0; i < n; ++i) {
            for (const int id : deal.table[size_t(i)].coveredBy) {
                const int j = id >= 0 && size_t(id) < indexOf.size() ? indexOf[size_t(id)] : -1;
                if (j >= 0) {
                    cards_[size_t(i)].coverers.set(j);
                    cards_[size_t(j)].lying.push_back(i);
                }
            }
        }
        for (Card& k : cards_) {
            std::sort(k.lying.begin(), k.lying.end());
        }
        for (int i = 0; i < n; ++i) {
            Bits<W> under;
            std::vector<int> open = cards_[size_t(i)].lying;
            while (!open.empty()) {
                const int j = open.back();
                open.pop_back();
                if (!under.test(j)) {
                    under.set(j);
                    open.insert(open.end(), cards_[size_t(j)].lying.begin(),
                                cards_[size_t(j)].lying.end());
                }
            }
            cards_[size_t(i)].depth = under.count();
            cards_[size_t(i)].under = under;
            if (cards_[size_t(i)].kind == Plain) {
                plain_.set(i);
            }
            for (int top = 0; top < int(matching_.size()); ++top) {
                if (rules::matches(cards_[size_t(i)].number, top)) {
                    matching_[size_t(top)].set(i);
                }
            }
        }
        for (int number = 0; number < int(neighbours_.size()); ++number) {
            int found = 0;
            for (int v = 1; v <= 13 && found < 2; ++v) {
                if (rules::matches(number, v)) {
                    neighbours_[size_t(number)][size_t(found++)] = v;
                }
            }
        }
        for (Card& k : cards_) {
            if (size_t(k.number) < matching_.size()) {
                k.before = matching_[size_t(k.number)];
                for (int w = 0; w < W; ++w) {
                    k.before.w[size_t(w)] &= ~k.under.w[size_t(w)];
                }
            }
        }
        for (const CardInfo& c : deal.deck) {
            deck_.push_back(std::uint8_t(c.number));
        }
        // How many of each number the deck holds from each position on.
        deckCounts_.assign(deck_.size() + 1, {});
        for (size_t p = deck_.size(); p-- > 0;) {
            deckCounts_[p] = deckCounts_[p + 1];
            deckCounts_[p][deck_[p]] += 1;
        }
        // A card that lay on no other earns a coin; the score does not count coins.
        start_ = State<W>{};
        for (int i = 0; i < n; ++i) {
            start_.table.set(i);
        }
        if (!deck_.empty()) {
            start_.top = deck_[0];
            start_.deckPos = 1;
        }
        start_.combo = std::uint8_t(std::clamp(deal.combo, 0, kComboCap));
    }

    const State<W>& start() const { return start_; }
    const Card& card(int i) const { return cards_[size_t(i)]; }
    int cardCount() const { return int(cards_.size()); }
    int deckSize() const { return int(deck_.size()); }
    const std::array<int, 14>& deckCounts(int position) const {
        return deckCounts_[size_t(position)];
    }
    const Bits<W>& plain() const { return plain_; }
    // The cards that may follow a top of a number, and the two numbers a card's may follow.
    const Bits<W>& matching(int top) const { return matching_[size_t(top)]; }
    const std::array<int, 2>& neighbours(int number) const { return neighbours_[size_t(number)]; }
    // The ivy cards that have not sent their copy yet (each is played twice more).
    Bits<W> uncopied(const State<W>& s) const {
        Bits<W> b = ivyCards_;
        for (std::uint64_t x = s.ivy; x != 0; x &= x - 1) {
            b.reset(ivyCardOf_[size_t(std::countr_zero(x))]);
        }
        return b;
    }

    rules::Releases releases(const State<W>& s) const {
        rules::Releases r;
        r.rocks = s.table.lacksSomeOf(hammers_);
        r.snow = hasIce_ && !s.table.intersects(ice_);
        r.redSnow = hasRice_ && !s.table.intersects(rice_);
        return r;
    }

    bool isFree(const State<W>& s, int i, const rules::Releases& r) const {
        const Card& k = cards_[size_t(i)];
        return s.table.test(i) && !k.coverers.intersects(s.table) &&
               !rules::isLockedProp(k.prop, r);
    }

    bool playable(const State<W>& s, int i, const rules::Releases& r) const {
        return s.top != 0 && isFree(s, i, r) && rules::matches(cards_[size_t(i)].number, s.top);
    }
    bool canDraw(const State<W>& s) const { return s.deckPos < deck_.size() && s.table.any(); }

    // How many cards a play of card i leaves with nothing on them.
    int uncovers(const State<W>& s, int i) const {
        const Card& k = cards_[size_t(i)];
        if (k.ivyBit >= 0 && ((s.ivy >> k.ivyBit) & 1u) == 0) {
            return 0;  // the ivy card stays
        }
        int n = 0;
        for (const int j : k.lying) {
            if (!s.table.test(j)) {
                continue;
            }
            Bits<W> others = cards_[size_t(j)].coverers;
            others.reset(i);
            n += others.intersects(s.table) ? 0 : 1;
        }
        return n;
    }

    // Plays card i (already checked); answers the points it scores.
    int play(State<W>& s, int i) const {
        const Card& k = cards_[size_t(i)];
        s.top = std::uint8_t(k.number);
        const int points = rules::scoreForCombo(std::min(int(s.combo), kComboCap) + 1);
        s.combo = std::uint8_t(std::min(int(s.combo) + 1, kComboCap));
        if (k.ivyBit >= 0 && ((s.ivy >> k.ivyBit) & 1u) == 0) {
            s.ivy |= std::uint64_t(1) << k.ivyBit;  // the copy flies; the card stays
            return points;
        }
        remove(s, i);
        return points;
    }

    // The number of the deck card at `position` (from 0, in draw order).
    int deckCard(int position) const { return deck_[size_t(position)]; }
    void draw(State<W>& s) const {
        s.top = deck_[s.deckPos];
        s.deckPos += 1;
        s.combo = 0;
    }

    // The points of the cards left in the deck when the table is cleared.
    int clearBonus(const State<W>& s) const {
        return s.table.any() ? 0 : rules::kDeckBonus * (int(deck_.size()) - int(s.deckPos));
    }

private:
    // A card leaves the table. Of the cards it lay on that are now free, a sword card flies to
    // the sword row and a hammer card is found (each leaves in turn, with what it lay on).
    void remove(State<W>& s, int i) const {
        s.table.reset(i);
        const rules::Releases r = releases(s);
        int sword = -1, hammer = -1;
        for (const int j : cards_[size_t(i)].lying) {
            const Kind kind = cards_[size_t(j)].kind;
            if (kind != Plain && isFree(s, j, r)) {
                (kind == Sword ? sword : hammer) = j;
            }
        }
        if (sword >= 0) {
            remove(s, sword);
        }
        if (hammer >= 0 && s.table.test(hammer)) {
            remove(s, hammer);
        }
    }

    std::vector<Card> cards_;
    std::vector<std::uint8_t> deck_;
    std::vector<std::array<int, 14>> deckCounts_;
    Bits<W> ice_, rice_, hammers_, plain_, ivyCards_;
    std::vector<int> ivyCardOf_;  // by ivy bit
    std::array<Bits<W>, 14> matching_{};
    std::array<std::array<int, 2>, 14> neighbours_{};
    bool hasIce_ = false, hasRice_ = false;
    int ivyCount_ = 0;
    State<W> start_;
};

// The transposition table: exact values of fully searched states, with the move that gives it
// (-1 a draw, -2 none: the state ends the level). The state is kept field by field beside the
// value, with the combo, the flags and the kind of move in one byte, so that a slot of a deal
// in one word of cards takes 24 bytes and more of the table stays in cache.
template <int W>
class Table {
public:
    class Entry {
    public:
        int value() const { return value_; }
        bool exact() const { return (packed_ & kExact) != 0; }
        int move() const {
            const int kind = packed_ >> kKindShift;
            return kind == kCard ? int(card_) : kind == kDraw ? -1 : -2;
        }

    private:
        friend class Table;
        static constexpr std::uint8_t kComboMask = 7, kExact = 8, kUsed = 16;
        static constexpr int kKindShift = 5;
        static constexpr int kCard = 0, kDraw = 1, kNone = 2;
        static_assert(kComboCap <= kComboMask);
        static_assert(kMaxTableCards <= 256);

        bool used() const { return (packed_ & kUsed) != 0; }
        bool holds(const State<W>& s) const {
            return table_ == s.table && ivy_ == s.ivy && deckPos_ == s.deckPos && top_ == s.top &&
                   (packed_ & kComboMask) == s.combo;
        }
        State<W> key() const {
            State<W> s;
            s.table = table_;
            s.ivy = ivy_;
            s.deckPos = deckPos_;
            s.top = top_;
            s.combo = std::uint8_t(packed_ & kComboMask);
            return s;
        }
        void set(const State<W>& s, int v, int move, bool exact) {
            table_ = s.table;
            ivy_ = s.ivy;
            value_ = v;
            deckPos_ = s.deckPos;
            top_ = s.top;
            card_ = std::uint8_t(move < 0 ? 0 : move);
            const int kind = move >= 0 ? kCard : move == -1 ? kDraw : kNone;
            packed_ = std::uint8_t((s.combo & kComboMask) | (exact ? kExact : 0) | kUsed |
                                   (kind << kKindShift));
        }

        Bits<W> table_;
        std::uint64_t ivy_ = 0;
        int value_ = 0;
        std::uint8_t deckPos_ = 0, top_ = 0, card_ = 0, packed_ = 0;
    };

    explicit Table(size_t capacity) : slots_(capacity) {}

    const Entry* find(const State<W>& s) const {
        for (size_t i = s.hash() & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const Entry& e = slots_[i];
            if (!e.used()) {
                return nullptr;
            }
            if (e.holds(s)) {
                return &e;
            }
        }
    }

    void put(const State<W>& s, int value, int move, bool exact) {
        if ((count_ + 1) * 2 > slots_.size()) {
            grow();
        }
        for (size_t i = s.hash() & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            Entry& e = slots_[i];
            if (!e.used() || e.holds(s)) {
                count_ += e.used() ? 0 : 1;
                e.set(s, value, move, exact);
                return;
            }
        }
    }

private:
    void grow() {
        std::vector<Entry> old(slots_.size() * 2);
        old.swap(slots_);
        count_ = 0;
        for (const Entry& e : old) {
            if (e.used()) {
                put(e.key(), e.value(), e.move(), e.exact());
            }
        }
    }

    static_assert(W > 1 || sizeof(Entry) == 24);

    std::vector<Entry> slots_;
    size_t count_ = 0;
};

template <int W>
Replay replayOn(const Board<W>& board, const std::vector<int>& moves);

// Whether line `a` ends better than `b`: fewer cards left, then more points.
bool better(const Play& a, const Play& b) {
    return a.cardsLeft != b.cardsLeft ? a.cardsLeft < b.cardsLeft : a.score > b.score;
}

template <int W>
class Search {
public:
    Search(const Board<W>& board, const Options& options)
        : board_(board),
          options_(options),
          table_(size_t(1) << 12),
          narrowTable_(size_t(1) << 12),
          goal_(options.bestScore ? -1 : options.goal) {
        runLimit_ = options.nodeLimit;
    }

    Result run() {
        Result result;
        State<W> s = board_.start();
        if (!options_.bestScore) {
            s.combo = 0;
        }
        int value = 0;
        Play fewestLine;
        if (options_.bestScore) {
            // The fewest cards left first, by the quicker search without the score; then the
            // best score among the lines that leave no more, all others cut off at once.
            Options fewest = options_;
            fewest.bestScore = false;
            fewest.goal = -1;
            const Result f = Search<W>(board_, fewest).run();
            nodes_ = f.nodes;
            if (f.known || f.partial) {
                fewestLine = replayOn(board_, f.known ? f.moves : f.bestFound.moves).play;
            }
            if (!f.known) {
                result.nodes = nodes_;
                result.partial = f.partial;
                result.bestFound = fewestLine;
                return result;
            }
            // The fewest line is a line to beat: only lines that score as much or more are
            // looked for.
            value = visit(s, options_.coveringBound ? f.cardsLeft * kScoreRange +
                                                          (kScoreRange - 1 - fewestLine.score) + 1
                                                    : (f.cardsLeft + 1) * kScoreRange);
        } else {
            value = deepen(s);
        }
        result.nodes = nodes_;
        if (aborted_) {
            if (incumbentValue_ != std::numeric_limits<int>::max()) {
                result.partial = true;
                result.bestFound = score(s, incumbent_);
            }
            if (options_.bestScore && (!result.partial || better(fewestLine, result.bestFound))) {
                result.partial = true;
                result.bestFound = fewestLine;
            }
            return result;
        }
        result.known = true;
        if (reached_) {
            // The line played last reached the goal; the table holds no values along it.
            Play line = score(s, incumbent_);
            result.cardsLeft = line.cardsLeft;
            result.cleared = line.cardsLeft == 0;
            result.stars = starsFor(line.cardsLeft);
            result.moves = std::move(line.moves);
            result.score = line.score;
            return result;
        }
        result.cardsLeft = options_.bestScore ? value / kScoreRange : value;
        // Walk the table along the best moves, adding up the score as the game does.
        Play line = follow(s);
        result.moves = std::move(line.moves);
        result.cleared = result.cardsLeft == 0;
        result.stars = starsFor(result.cardsLeft);
        result.score = line.score;
        return result;
    }

private:
    // The fewest cards left, found by asking whether `g` cards or fewer can be left for g = the
    // start's lower bound, then one more at a time: a search that may leave no more than g cuts
    // off every state whose bound is above g, so most deals answer at the first goal, and the
    // bounds a failed goal proves stay in the table for the next.
    // With a goal, the first question is the goal itself: a line that meets it ends the search.
    // Without one, a line that meets g ends it too (with `coveringBound` on): no line leaves
    // fewer, since g is the start's bound or the goals below it have failed.
    int deepen(const State<W>& s) {
        const bool stopAtGoal = options_.coveringBound && goal_ < 0;
        for (int g = std::max(lowerBound(s), goal_);; ++g) {
            if (stopAtGoal) {
                goal_ = g;
            }
            const int value = restarts(s, g + 1);
            if (aborted_ || reached_ || value <= g) {
                return value;
            }
        }
    }

    // visit(s, beta) in runs of a limited budget, each run trying equal plays in another
    // order: a line under `beta` that the first order would take long to reach is often found
    // at once in another. What a run proves stays in the table, so a run cut short loses
    // little, and the last run has all of the node limit left. The hardest deals clear along
    // few orders that a first run seldom takes, so the budgets follow the sequence of many
    // short runs; with `coveringBound` off they double from the first run, as they did before.
    // With it on, the runs first search the narrow game in which a draw is taken only when no
    // play is open. Its lines are lines of the game, so one that meets the goal answers it;
    // its tree is far smaller, so a short run tries far more orders of the plays, and the
    // lines of most deals, the hardest too, draw only when stuck. When the narrow game is
    // proven to miss the goal, the runs go on over the whole game. The narrow game's values
    // are its own, so they are kept in a table of their own, but for the states with no draw
    // left, whose values the two games share.
    int restarts(const State<W>& s, int beta) {
        std::uint64_t budget = options_.coveringBound ? kRunUnit : kFirstRun;
        bool narrow = options_.coveringBound;
        for (std::uint64_t run = 0;; ++run) {
            run_ = run;
            salt_ = run * 0x9E3779B97F4A7C15ull;
            runLimit_ = options_.nodeLimit - nodes_ > budget ? nodes_ + budget : options_.nodeLimit;
            drawsHeld_ = narrow;
            const int value = visit(s, beta);
            drawsHeld_ = false;
            if (narrow && !aborted_ && !reached_) {
                narrow = false;  // the narrow game misses the goal; the whole game may not
            } else if (!aborted_ || runLimit_ == options_.nodeLimit || cancelled_) {
                return value;
            }
            aborted_ = false;
            budget = options_.coveringBound ? kRunUnit * lubyTerm(run + 1) : budget * 2;
        }
    }

    // The value of a state, to be made least: the cards left, and when the score counts, the
    // cards left ahead of the score still to be won.
    int terminalValue(const State<W>& s) const {
        const int left = s.table.count();
        return options_.bestScore ? left * kScoreRange + (kScoreRange - 1 - board_.clearBonus(s))
                                  : left;
    }

    // The value of `s` when it is below `beta`; otherwise some value of at least `beta` that
    // the true value is not below (the search is cut off where it cannot get under `beta`).
    int visit(const State<W>& s, int beta) {
        // A state with no draw left plays the same in both games, and so does all that follows.
        Table<W>& table = drawsHeld_ && board_.canDraw(s) ? narrowTable_ : table_;
        if (const auto* e = table.find(s)) {
            if (e->exact() || e->value() >= beta) {
                return e->value();
            }
        }
        const int bound = lowerBound(s);
        if (bound >= beta) {
            return bound;
        }
        if (++nodes_ > runLimit_) {
            aborted_ = true;
            return 0;
        }
        if (options_.cancel != nullptr && (nodes_ & 1023) == 0 &&
            options_.cancel->load(std::memory_order_relaxed)) {
            aborted_ = cancelled_ = true;
            return 0;
        }
        const rules::Releases r = board_.releases(s);
        // Plays first: those that uncover most, then those over the most cards.
        std::array<std::pair<std::int16_t, std::int16_t>, kMaxTableCards> plays;
        int count = 0;
        if (s.top != 0) {
            (s.table & board_.matching(s.top)).forEach([&](int i) {
                if (board_.isFree(s, i, r)) {
                    plays[size_t(count++)] = {std::int16_t(playOrder(s, i)), std::int16_t(i)};
                }
            });
        }
        std::sort(plays.begin(), plays.begin() + count);
        int best = std::numeric_limits<int>::max();
        int bestMove = -2;
        auto consider = [&](const State<W>& next, int points, int move) {
            const int limit = std::min(beta, best);
            const int childLimit =
                limit == std::numeric_limits<int>::max() ? limit : limit + points;
            path_.push_back(move);
            pathPoints_ += points;
            const int v = visit(next, childLimit) - points;
            pathPoints_ -= points;
            path_.pop_back();
            if (v < best) {
                best = v;
                bestMove = move;
            }
        };
        for (int k = 0; k < count && !aborted_ && !reached_ && best > bound; ++k) {
            State<W> next = s;
            const int points = board_.play(next, plays[size_t(k)].second);
            if (!options_.bestScore) {
                next.combo = 0;
            }
            consider(next, options_.bestScore ? points : 0, plays[size_t(k)].second);
        }
        if (!aborted_ && !reached_ && board_.canDraw(s) && best > bound &&
            !(drawsHeld_ && count > 0)) {
            State<W> next = s;
            board_.draw(next);
            if (!options_.bestScore) {
                next.combo = 0;
            }
            consider(next, 0, -1);
        }
        if (bestMove == -2 && count == 0 && !board_.canDraw(s)) {
            best = terminalValue(s);
            // The best line played out to its end so far, kept for a search that stops early.
            if (best - pathPoints_ < incumbentValue_) {
                incumbentValue_ = best - pathPoints_;
                incumbent_ = path_;
            }
            reached_ = goal_ >= 0 && best <= goal_;
        }
        if (!aborted_ && !reached_) {
            table.put(s, best, bestMove, best < beta);
        }
        return best;
    }

    // Where a play of card i comes among the plays from `s`, least first: the deeper the card
    // and the more it uncovers, the sooner (every other run puts what it uncovers first);
    // after the first run, a mix of the state, the card and the run shifts it by a little, so
    // that near equals change places.
    int playOrder(const State<W>& s, int i) const {
        const int uncovers = board_.uncovers(s, i), depth = board_.card(i).depth;
        const int order = run_ % 2 == 0 ? -uncovers - depth * 16 : -uncovers * 64 - depth;
        if (run_ == 0) {
            return order;
        }
        std::uint64_t h = (s.hash() ^ salt_) + std::uint64_t(i) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 29)) * 0x94D049BB133111EBull;
        return order - int((h >> 32) % kShuffleSpan);
    }

    // A value no line from `s` gets under. Every table play follows a waste pile top one above
    // or below it, and each top is followed by at most one play: the current top, each deck
    // card still to come and each table card still to play (an ivy card twice). So the plays
    // still to come are at most a matching of the table's numbers to those tops; the tops and
    // plays form one cycle of 26 counts over the numbers, matched along it here with the one
    // edge that closes it counted in full.
    int lowerBound(const State<W>& s) const {
        // A hammer or sword card may leave with no play at all: it is no demand, only a top.
        std::array<int, 14> demand{}, supply{};
        int plain = 0, playsLeft = 0, others = 0;
        const Bits<W> twice = board_.uncopied(s);
        std::uint32_t present = 0, plainNumbers = 0;  // the numbers on the table, as bits
        s.table.forEach([&](int i) {
            const auto& k = board_.card(i);
            const int times = twice.test(i) ? 2 : 1;
            supply[size_t(k.number)] += times;
            playsLeft += times;
            present |= std::uint32_t(1) << k.number;
            if (k.kind == Plain) {
                demand[size_t(k.number)] += times;
                plain += 1;
                plainNumbers |= std::uint32_t(1) << k.number;
            } else {
                others += times;
            }
        });
        const auto& deck = board_.deckCounts(s.deckPos);
        for (int v = 1; v <= 13; ++v) {
            supply[size_t(v)] += deck[size_t(v)];
        }
        supply[s.top] += 1;
        // The path d1 s2 d3 s4 ... d13 s1 d2 s3 ... d12 s13; each demand takes what the supply
        // before it left over, then what the supply after it has.
        static constexpr int kOrder[13] = {1, 3, 5, 7, 9, 11, 13, 2, 4, 6, 8, 10, 12};
        int plays = 0, left = 0;
        for (const int d : kOrder) {
            const int fromLeft = std::min(demand[size_t(d)], left);
            const int after = d == 13 ? 1 : d + 1;
            const int fromRight = std::min(demand[size_t(d)] - fromLeft, supply[size_t(after)]);
            plays += fromLeft + fromRight;
            left = supply[size_t(after)] - fromRight;
        }
        plays += std::min(demand[1], supply[13]);
        if (!options_.bestScore) {
            return std::max(0, plain - plays);
        }
        int fromTable = -1;  // none: the bound reads the numbers alone
        int fromTop = 1, startCombo = s.combo, wasted = 0, rings = 0;
        if (options_.coveringBound) {
            const Matched matched = matchedPlays(s);
            plays = std::min(plays, matched.all);
            fromTable = matched.fromTable;
            rings = ringsOf(present, plainNumbers, matched.shortOf);
            if ((matched.followed >> s.top & 1u) == 0) {
                fromTop = 0;
                startCombo = 0;
                int p = s.deckPos;
                while (p < board_.deckSize() &&
                       (matched.followed >> board_.deckCard(p) & 1u) == 0) {
                    ++p;
                }
                if (p == board_.deckSize()) {
                    return terminalValue(s);  // no play is left: the table stays as it is
                }
                wasted = p - s.deckPos;
            }
        }
        const int leftOnTable = std::max(0, plain - plays);
        // The most points still to win. A run of plays ends at a draw, and the plays that
        // follow table cards are at most a matching without the other tops, so with Q plays
        // at least Q - that matching - 1 new runs start after draws. Each new run starts its
        // combo afresh; the most its plays can score is one play each and the rest in one
        // unbroken combo from the current one. That rises with Q, so Q is taken at its most:
        // every play the matching allows and every hammer or sword card played. The deck's
        // bonus counts only when the table can still be cleared, less a card for every draw
        // the runs of all the plays still to come need.
        // When no card lying free follows the top, the next move is a draw (a card left
        // covered or locked stays so until a play, and a draw plays nothing): the combo under
        // way is lost, every run to come starts after a draw, and so do the draws of the deck
        // cards that no such card follows either, up to the first one that one does, wasted.
        // With no such deck card left, no play is left at all.
        // The matching may close its table tops into rings (two free cards each following the
        // other), which no line plays, so it can miss runs. A run joins only cards that may
        // follow one another in it, so the plays of a table cleared fall into groups of cards
        // so joined, and the runs into the same groups: a group needs a run for each of its
        // plays that the matching leaves out (the matching is at its largest in every group),
        // and one when it leaves none out (and a draw for every run but the one the top may
        // start).
        const int scoring = std::min(playsLeft, plays + others);
        int newRuns = fromTable < 0 ? 0 : std::max(0, scoring - others - fromTable - 1);
        if (leftOnTable == 0 && fromTable >= 0) {
            newRuns = std::max(0, scoring - others - fromTable - 1 + rings);
        }
        const int combo = scoring - newRuns;
        int most = rules::scoreForCombo(kComboCap + 1) * combo + rules::scoreForCombo(1) * newRuns;
        for (int j = 1; j <= combo && startCombo + j <= kComboCap; ++j) {
            most -= rules::scoreForCombo(kComboCap + 1) - rules::scoreForCombo(startCombo + j);
        }
        if (leftOnTable == 0) {
            const int draws =
                fromTable < 0
                    ? 0
                    : wasted + std::max(0, playsLeft - others - fromTable + rings - fromTop);
            most += rules::kDeckBonus * std::max(0, board_.deckSize() - int(s.deckPos) - draws);
        }
        return leftOnTable * kScoreRange + std::max(0, kScoreRange - 1 - most);
    }

    // The most table plays still to come when each play must follow a top it can follow in
    // the same run: the current top only for a card that lies free now, a deck card still to
    // come, or a table card of a neighbouring number that neither lies under it nor lies over
    // another card still covering it (that card's play would have to come in between). Each
    // top is followed by one play at most (an ivy card, played twice, is two tops and two
    // plays), so the plays are at most a matching of plays to tops, found by augmenting paths.
    // Locks are left out: they only make it harder. `fromTable` is the same with table cards
    // as the only tops: every play left out of it starts a run of its own.
    struct Matched {
        int fromTable = 0;
        int all = 0;
        // The numbers (as bits) that some card with nothing on it can follow.
        std::uint32_t followed = 0;
        // The numbers (as bits) of the plays that the matching on table tops leaves out.
        std::uint32_t shortOf = 0;
    };
    Matched matchedPlays(const State<W>& s) const {
        const int n = board_.cardCount();
        const int deckGroup = n, topGroup = n + 14, groups = n + 15;
        Scratch& m = scratch_;
        m.cap.assign(size_t(groups), 0);
        m.fill.assign(size_t(groups), 0);
        m.optStart.clear();
        m.playCard.clear();
        m.optMid.clear();
        m.optEnd.clear();
        m.opts.clear();
        const auto& deck = board_.deckCounts(s.deckPos);
        const Bits<W> twice = board_.uncopied(s);
        std::uint32_t followed = 0;
        s.table.forEach([&](int i) {
            const auto& k = board_.card(i);
            const int times = twice.test(i) ? 2 : 1;
            m.cap[size_t(i)] = times;
            const Bits<W> covering = k.coverers & s.table;
            if (!covering.any()) {
                for (const int v : board_.neighbours(k.number)) {
                    followed |= std::uint32_t(1) << v;
                }
            }
            if (k.kind != Plain) {
                return;
            }
            const int from = int(m.opts.size());
            const Bits<W> coveringPlain = covering & board_.plain();
            (k.before & s.table).forEach([&](int z) {
                if (!(coveringPlain & board_.card(z).under).any()) {
                    m.opts.push_back(z);
                }
            });
            const int mid = int(m.opts.size());
            if (s.top != 0 && !covering.any() && rules::matches(k.number, s.top)) {
                m.opts.push_back(topGroup);
            }
            for (const int v : board_.neighbours(k.number)) {
                if (deck[size_t(v)] > 0) {
                    m.opts.push_back(deckGroup + v);
                }
            }
            for (int t = 0; t < times; ++t) {
                m.playCard.push_back(i);
                m.optStart.push_back(from);
                m.optMid.push_back(mid);
                m.optEnd.push_back(int(m.opts.size()));
            }
        });
        for (int v = 1; v <= 13; ++v) {
            m.cap[size_t(deckGroup + v)] = deck[size_t(v)];
        }
        m.cap[size_t(topGroup)] = s.top != 0 ? 1 : 0;
        // Each group's owners sit in one stretch of `owner`.
        m.ownerStart.assign(size_t(groups + 1), 0);
        for (int g = 0; g < groups; ++g) {
            m.ownerStart[size_t(g + 1)] = m.ownerStart[size_t(g)] + m.cap[size_t(g)];
        }
        m.owner.assign(size_t(m.ownerStart[size_t(groups)]), -1);
        // The table's tops first, then the others added: a maximum matching grows into the
        // larger one by paths from the plays it left out, each tried once. In each stage every
        // play first takes a free top where it finds one, then the rest look for paths.
        Matched out;
        out.followed = followed;
        std::vector<int>& open = m.unmatched;
        open.clear();
        for (int d = 0; d < int(m.optStart.size()); ++d) {
            open.push_back(d);
        }
        int matched = 0;
        for (const bool tops : {false, true}) {
            const std::vector<int>& ends = tops ? m.optEnd : m.optMid;
            size_t kept = 0;
            for (const int d : open) {
                bool done = false;
                for (int o = tops ? m.optMid[size_t(d)] : m.optStart[size_t(d)];
                     o < ends[size_t(d)] && !done; ++o) {
                    const int g = m.opts[size_t(o)];
                    if (m.fill[size_t(g)] < m.cap[size_t(g)]) {
                        m.owner[size_t(m.ownerStart[size_t(g)] + m.fill[size_t(g)]++)] = d;
                        done = true;
                    }
                }
                if (done) {
                    ++matched;
                } else {
                    open[kept++] = d;
                }
            }
            open.resize(kept);
            kept = 0;
            for (const int d : open) {
                m.seen.assign(size_t(groups), 0);
                if (augment(d, ends)) {
                    ++matched;
                } else {
                    open[kept++] = d;
                }
            }
            open.resize(kept);
            (tops ? out.all : out.fromTable) = matched;
            if (!tops) {
                for (const int d : open) {
                    out.shortOf |= std::uint32_t(1) << board_.card(m.playCard[size_t(d)]).number;
                }
            }
        }
        return out;
    }

    // Whether play d finds a top along a path that moves other plays to tops of theirs.
    bool augment(int d, const std::vector<int>& ends) const {
        Scratch& m = scratch_;
        for (int o = m.optStart[size_t(d)]; o < ends[size_t(d)]; ++o) {
            const int g = m.opts[size_t(o)];
            if (m.seen[size_t(g)] != 0) {
                continue;
            }
            m.seen[size_t(g)] = 1;
            if (m.fill[size_t(g)] < m.cap[size_t(g)]) {
                m.owner[size_t(m.ownerStart[size_t(g)] + m.fill[size_t(g)]++)] = d;
                return true;
            }
            for (int k = m.ownerStart[size_t(g)]; k < m.ownerStart[size_t(g)] + m.fill[size_t(g)];
                 ++k) {
                if (augment(m.owner[size_t(k)], ends)) {
                    m.owner[size_t(k)] = d;
                    return true;
                }
            }
        }
        return false;
    }

    // Plays `moves` (card indices, -1 a draw) from `s`, adding up the score as the game does.
    Play score(State<W> s, const std::vector<int>& moves) const {
        Play line;
        for (const int m : moves) {
            if (m < 0) {
                board_.draw(s);
                line.moves.push_back(kDraw);
            } else {
                line.score += board_.play(s, m);
                line.moves.push_back(board_.card(m).id);
            }
        }
        line.score += board_.clearBonus(s);
        line.cardsLeft = s.table.count();
        return line;
    }

    Play follow(State<W> s) const {
        Play line;
        State<W> scored = s;  // the same moves, with the combo kept for the score
        for (;;) {
            const auto* e = table_.find(s);
            const int move = e == nullptr ? -2 : e->move();
            if (move == -2) {
                break;
            }
            if (move == -1) {
                board_.draw(s);
                board_.draw(scored);
                line.moves.push_back(kDraw);
            } else {
                board_.play(s, move);
                line.score += board_.play(scored, move);
                line.moves.push_back(board_.card(move).id);
            }
            if (!options_.bestScore) {
                s.combo = 0;
            }
        }
        line.score += board_.clearBonus(scored);
        line.cardsLeft = scored.table.count();
        return line;
    }

    // The matching's working space, kept between states.
    struct Scratch {
        std::vector<int> cap, fill, ownerStart, owner, opts, optStart, optMid, optEnd, unmatched;
        std::vector<std::uint8_t> seen;
        std::vector<int> playCard;  // the card of each play
    };

    // How many groups of plain cards have no play left out of the matching on table tops (of
    // numbers `shortOf`), from the numbers on the table (`present`, `plain` for plain cards).
    // A card follows only cards of a neighbouring number, and the table only loses cards, so
    // the numbers on the table fall into stretches of neighbours that no run crosses: each
    // stretch is one group (a run may still be unable to join all of it).
    static int ringsOf(std::uint32_t present, std::uint32_t plain, std::uint32_t shortOf) {
        int start = 1;
        while (start <= 13 && ((present >> start) & 1u) != 0) {
            ++start;
        }
        if (start > 13) {
            return (shortOf & plain) != 0 || plain == 0 ? 0 : 1;  // one stretch all round
        }
        int count = 0;
        std::uint32_t stretch = 0;
        for (int k = 1; k <= 13; ++k) {
            const int v = (start + k - 1) % 13 + 1;  // from the number after a missing one
            if (((present >> v) & 1u) != 0) {
                stretch |= std::uint32_t(1) << v;
            } else {
                count += (stretch & plain) != 0 && (stretch & shortOf) == 0 ? 1 : 0;
                stretch = 0;
            }
        }
        return count;
    }

    const Board<W>& board_;
    const Options& options_;
    mutable Scratch scratch_;
    Table<W> table_;
    // The values of the narrow game (no draw while a play is open) in states that may still
    // draw, and whether it is the game searched.
    Table<W> narrowTable_;
    bool drawsHeld_ = false;
    std::uint64_t nodes_ = 0;
    bool aborted_ = false;
    bool cancelled_ = false;
    // The node count at which the current run stops, the run and the mix of its play order.
    std::uint64_t runLimit_ = 0;
    std::uint64_t run_ = 0;
    std::uint64_t salt_ = 0;
    // The moves from the start to the state being visited, and the points they scored.
    std::vector<int> path_;
    int pathPoints_ = 0;
    std::vector<int> incumbent_;
    int incumbentValue_ = std::numeric_limits<int>::max();
    // The goal (-1: none) and whether a line has reached it (the incumbent is that line).
    int goal_ = -1;
    bool reached_ = false;
};

// The greedy player's game; `drawAt`, when given, is called with the deck position and the
// cards on the table before every draw it wants to make.
template <int W, class OnDraw>
Play greedy(const Board<W>& board, OnDraw&& drawAt) {
    Play p;
    State<W> s = board.start();
    for (;;) {
        const rules::Releases r = board.releases(s);
        int pick = -1, most = -1;
        for (int i = 0; s.table.any() && i < board.cardCount(); ++i) {
            if (board.playable(s, i, r)) {
                const int n = board.uncovers(s, i);
                if (n > most) {
                    most = n;
                    pick = i;
                }
            }
        }
        if (pick >= 0) {
            p.score += board.play(s, pick);
            p.moves.push_back(board.card(pick).id);
            continue;
        }
        if (s.table.any()) {
            drawAt(int(s.deckPos), s.table.count());
        }
        if (board.canDraw(s)) {
            board.draw(s);
            p.moves.push_back(kDraw);
        } else {
            break;
        }
    }
    p.score += board.clearBonus(s);
    p.cardsLeft = s.table.count();
    return p;
}

template <int W>
Replay replayOn(const Board<W>& board, const std::vector<int>& moves) {
    Replay out;
    State<W> s = board.start();
    for (size_t m = 0; m < moves.size(); ++m) {
        const std::string at = "move " + std::to_string(m + 1) + ": ";
        if (!s.table.any()) {
            out.legal = false;
            out.why = at + "the level is over";
            return out;
        }
        if (moves[m] == kDraw) {
            if (!board.canDraw(s)) {
                out.legal = false;
                out.why = at + "the deck is empty";
                return out;
            }
            board.draw(s);
            continue;
        }
        int i = -1;
        for (int k = 0; k < board.cardCount(); ++k) {
            if (board.card(k).id == moves[m]) {
                i = k;
            }
        }
        if (i < 0 || !board.playable(s, i, board.releases(s))) {
            out.legal = false;
            out.why = at + "card " + std::to_string(moves[m]) + " cannot be played";
            return out;
        }
        out.play.score += board.play(s, i);
    }
    out.play.moves = moves;
    out.play.score += board.clearBonus(s);
    out.play.cardsLeft = s.table.count();
    const rules::Releases r = board.releases(s);
    for (int k = 0; s.table.any() && k < board.cardCount(); ++k) {
        if (board.playable(s, k, r)) {
            out.allowed.push_back(board.card(k).id);
        }
    }
    if (board.canDraw(s)) {
        out.allowed.push_back(kDraw);
    }
    out.ended = out.allowed.empty();
    return out;
}

// Runs `f` on the board of the deal in the fewest words that hold its table.
template <class F>
auto withBoard(const Deal& deal, F&& f) {
    const size_t n = deal.table.size();
    if (n <= 64) {
        return f(Board<1>(deal));
    }
    if (n <= 128) {
        return f(Board<2>(deal));
    }
    return f(Board<4>(deal));
}

template <int W>
Result searchOn(const Board<W>& board, const Options& options) {
    return Search<W>(board, options).run();
}

}  // namespace

Result solve(const Deal& deal, const Options& options) {
    if (deal.table.size() > kMaxTableCards || deal.deck.size() > kMaxDeckCards) {
        return {};
    }
    int ivy = 0;
    for (const CardInfo& c : deal.table) {
        ivy += c.prop == PropIvy ? 1 : 0;
    }
    if (ivy > 64) {
        return {};  // more ivy cards than the state keeps
    }
    return withBoard(deal, [&](const auto& board) { return searchOn(board, options); });
}

Play playGreedy(const Deal& deal) {
    return withBoard(deal, [](const auto& board) { return greedy(board, [](int, int) {}); });
}

std::vector<int> greedyLeftByDeck(const Deal& deal) {
    const size_t n = deal.deck.size();
    std::vector<int> left(n + 1, -1);
    const Play full = withBoard(deal, [&](const auto& board) {
        return greedy(board, [&](int position, int cards) { left[size_t(position)] = cards; });
    });
    // Lengths the game never reached end as the whole deck's game ends.
    for (size_t l = 1; l <= n; ++l) {
        if (left[l] < 0) {
            left[l] = full.cardsLeft;
        }
    }
    left[0] = -1;
    return left;
}

Replay replay(const Deal& deal, const std::vector<int>& moves) {
    return withBoard(deal, [&](const auto& board) { return replayOn(board, moves); });
}

}  // namespace solver
