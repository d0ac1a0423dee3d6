#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/Rules.h"
#include "solver/Deal.h"
#include "solver/Solver.h"
#include "tests/solver/LevelText.h"

namespace {

// A plain exhaustive search written the way the play screen keeps its board: a map of table
// cards, the release flags set when their events happen, every move tried. It answers the
// fewest cards left and, among those, the best score.
class BruteForce {
public:
    explicit BruteForce(const solver::Deal& deal) : deal_(deal) {
        for (const CardInfo& c : deal.table) {
            hasIce_ = hasIce_ || c.prop == PropIce;
            hasRice_ = hasRice_ || c.prop == PropRice;
        }
    }

    std::pair<int, int> best() {
        Position p;
        for (const CardInfo& c : deal_.table) {
            p.table[c.id] = c;
        }
        if (!deal_.deck.empty()) {
            p.top = deal_.deck[0].number;
            p.deckPos = 1;
        }
        p.combo = deal_.combo;
        return search(p);
    }

private:
    struct Position {
        std::map<int, CardInfo> table;
        std::set<int> ivyPlayed;
        rules::Releases released;
        size_t deckPos = 0;
        int top = 0;
        int combo = 0;
    };

    bool covered(const Position& p, const CardInfo& c) const {
        return rules::isCovered(c, p.released, p.table);
    }

    // A card leaves the table, with what that sets off.
    void leave(Position& p, int id) const {
        const CardInfo card = p.table.at(id);
        p.table.erase(id);
        if (card.prop == PropIce && hasIce_) {
            p.released.snow = std::none_of(p.table.begin(), p.table.end(),
                                           [](const auto& e) { return e.second.prop == PropIce; });
        }
        if (card.prop == PropRice && hasRice_) {
            p.released.redSnow = std::none_of(p.table.begin(), p.table.end(), [](const auto& e) {
                return e.second.prop == PropRice;
            });
        }
        if (card.suit == SuitHammer) {
            p.released.rocks = true;
        }
        int sword = 0, hammer = 0;
        for (const auto& [otherId, other] : p.table) {
            if (other.coveredBy.count(id) == 0 || covered(p, other)) {
                continue;
            }
            if (other.suit == SuitSword) {
                sword = otherId;
            } else if (other.suit == SuitHammer) {
                hammer = otherId;
            }
        }
        if (sword != 0) {
            leave(p, sword);
        }
        if (hammer != 0 && p.table.count(hammer) != 0) {
            leave(p, hammer);
        }
    }

    // (cards left, score still to be won), the least cards left first.
    std::pair<int, int> search(const Position& p) {
        std::pair<int, int> best{int(p.table.size()), 0};
        if (p.table.empty()) {
            return {0, rules::kDeckBonus * int(deal_.deck.size() - p.deckPos)};
        }
        auto better = [](std::pair<int, int> a, std::pair<int, int> b) {
            return a.first < b.first || (a.first == b.first && a.second > b.second);
        };
        for (const auto& [id, card] : p.table) {
            if (p.top == 0 || covered(p, card) || !rules::matches(card.number, p.top)) {
                continue;
            }
            Position next = p;
            next.top = card.number;
            next.combo += 1;
            const int points = rules::scoreForCombo(next.combo);
            if (card.prop == PropIvy && p.ivyPlayed.count(id) == 0) {
                next.ivyPlayed.insert(id);
            } else {
                leave(next, id);
            }
            auto r = search(next);
            r.second += points;
            if (better(r, best)) {
                best = r;
            }
        }
        if (p.deckPos < deal_.deck.size()) {
            Position next = p;
            next.top = deal_.deck[p.deckPos].number;
            next.deckPos += 1;
            next.combo = 0;
            const auto r = search(next);
            if (better(r, best)) {
                best = r;
            }
        }
        return best;
    }

    const solver::Deal& deal_;
    bool hasIce_ = false, hasRice_ = false;
};

// A small random board: cards thrown on a small area so that many overlap, some turned, with
// every kind of obstacle, a hammer and a sword card now and then.
solver::Deal randomDeal(std::mt19937& rng) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    solver::Deal d;
    const int n = pick(3, 11);
    const int kind = pick(0, 4);  // which obstacle this board carries
    for (int i = 0; i < n; ++i) {
        CardInfo c;
        c.id = i + 1;
        const int x = pick(0, 7) * 45;
        const int y = pick(0, 4) * 40;
        c.x = x;
        c.y = y;
        const int turns[] = {0, 0, 0, 12, -30, 45};
        c.rotation = turns[pick(0, 5)];
        c.number = pick(1, 13);
        c.suit = CardSuit(pick(0, 3));
        const int roll = pick(0, 9);
        if (kind == 1 && roll < 2) {
            c.prop = roll == 0 ? PropIce : PropSnow;
        } else if (kind == 2 && roll < 2) {
            c.prop = roll == 0 ? PropRice : PropRedSnow;
        } else if (kind == 3 && roll < 3) {
            c.prop = PropIvy;
        } else if (kind == 4 && roll < 2) {
            c.prop = PropRocks;
        }
        d.table.push_back(c);
    }
    solver::layOut(d.table);
    if (kind == 4 && n > 2) {
        CardInfo& hammer = d.table[size_t(pick(0, n - 2))];
        hammer.suit = SuitHammer;
        hammer.prop = PropHammer;
    }
    if (pick(0, 2) == 0) {
        CardInfo& sword = d.table[size_t(pick(0, n - 1))];
        if (sword.prop == PropNone) {
            sword.suit = SuitSword;
        }
    }
    solver::layOut(d.table);
    const int deck = pick(0, 14);
    for (int i = 0; i < deck; ++i) {
        CardInfo c;
        c.number = pick(1, 13);
        c.fromDeck = 1;
        d.deck.push_back(c);
    }
    return d;
}

// The solver against the exhaustive search: the same verdict, fewest cards left and best
// score, and its move list plays out to what it claims.
TEST(Solver, AgreesWithAnExhaustiveSearchOnSmallBoards) {
    std::mt19937 rng(20261224);
    int cleared = 0, withObstacle = 0;
    for (int k = 0; k < 3000; ++k) {
        const solver::Deal deal = randomDeal(rng);
        const auto [left, score] = BruteForce(deal).best();
        const solver::Result best = solver::solve(deal);
        ASSERT_TRUE(best.known) << "deal " << k << ": " << solver::toJson(deal);
        ASSERT_EQ(best.cardsLeft, left) << "deal " << k << ": " << solver::toJson(deal);
        ASSERT_EQ(best.score, score) << "deal " << k << ": " << solver::toJson(deal);
        EXPECT_EQ(best.cleared, left == 0);
        const solver::Replay line = solver::replay(deal, best.moves);
        ASSERT_TRUE(line.legal) << line.why;
        EXPECT_TRUE(line.ended);
        EXPECT_EQ(line.play.cardsLeft, left);
        EXPECT_EQ(line.play.score, score);
        solver::Options byNumbers;
        byNumbers.coveringBound = false;
        const solver::Result plainBound = solver::solve(deal, byNumbers);
        ASSERT_EQ(plainBound.cardsLeft, left) << "deal " << k << ": " << solver::toJson(deal);
        ASSERT_EQ(plainBound.score, score) << "deal " << k << ": " << solver::toJson(deal);

        solver::Options fast;
        fast.bestScore = false;
        const solver::Result quick = solver::solve(deal, fast);
        ASSERT_EQ(quick.cardsLeft, left) << "deal " << k << ": " << solver::toJson(deal);
        const solver::Replay quickLine = solver::replay(deal, quick.moves);
        ASSERT_TRUE(quickLine.legal) << quickLine.why;
        EXPECT_EQ(quickLine.play.cardsLeft, left);
        EXPECT_EQ(quickLine.play.score, quick.score);

        // A goal is reached exactly when the fewest left meet it, by a line that plays out.
        for (const int goal : {0, 2}) {
            solver::Options aim = fast;
            aim.goal = goal;
            const solver::Result reach = solver::solve(deal, aim);
            ASSERT_TRUE(reach.known);
            EXPECT_EQ(reach.cardsLeft <= goal, left <= goal) << "deal " << k << ", goal " << goal;
            EXPECT_GE(reach.cardsLeft, left);
            const solver::Replay reachLine = solver::replay(deal, reach.moves);
            ASSERT_TRUE(reachLine.legal) << reachLine.why;
            EXPECT_EQ(reachLine.play.cardsLeft, reach.cardsLeft);
        }

        // The greedy player never does better than perfect play, and plays every deck cut
        // short as the deal with that deck.
        EXPECT_GE(solver::playGreedy(deal).cardsLeft, left);
        const std::vector<int> byDeck = solver::greedyLeftByDeck(deal);
        for (size_t len = 1; len <= deal.deck.size(); ++len) {
            solver::Deal cut = deal;
            cut.deck.resize(len);
            ASSERT_EQ(byDeck[len], solver::playGreedy(cut).cardsLeft)
                << "deal " << k << ", deck " << len;
        }
        cleared += left == 0 ? 1 : 0;
        withObstacle += std::any_of(deal.table.begin(), deal.table.end(),
                                    [](const CardInfo& c) { return c.prop != PropNone; })
                            ? 1
                            : 0;
    }
    // The sample holds both ends and the obstacles.
    EXPECT_GT(cleared, 300);
    EXPECT_LT(cleared, 2800);
    EXPECT_GT(withObstacle, 1000);
}

// A position taken from a game under way carries its combo: the best score counts it on, up
// to the top rate and past it, and a draw still ends it.
TEST(Solver, CountsOnTheComboOfAGameUnderWay) {
    std::mt19937 rng(77);
    for (const int combo : {1, 3, 5, 6, 9}) {
        for (int k = 0; k < 300; ++k) {
            solver::Deal deal = randomDeal(rng);
            deal.combo = combo;
            const auto [left, score] = BruteForce(deal).best();
            const solver::Result best = solver::solve(deal);
            const std::string at = "combo " + std::to_string(combo) + ": " + solver::toJson(deal);
            ASSERT_TRUE(best.known) << at;
            ASSERT_EQ(best.cardsLeft, left) << at;
            ASSERT_EQ(best.score, score) << at;
        }
    }
}

// Boards on which the best score's bound has runs and draws to count that the plays alone do
// not show: the table's numbers in bands that no run can join (each band needs a run of its
// own), and decks that open with cards no free table card follows (drawn for nothing, with the
// combo under way lost). The solver still agrees with the exhaustive search.
TEST(Solver, CountsTheRunsAndDrawsThatNoPlayJoins) {
    struct Case {
        int combo;
        bool bands;     // table numbers only from 2-3 and 8-9
        int deadFront;  // deck cards put first that no free table card follows
    };
    const Case kCases[] = {{0, true, 0}, {4, true, 2}, {0, false, 1}, {3, false, 3}, {6, true, 1}};
    std::mt19937 rng(4242);
    for (const Case& c : kCases) {
        for (int k = 0; k < 300; ++k) {
            solver::Deal deal = randomDeal(rng);
            deal.combo = c.combo;
            if (c.bands) {
                for (CardInfo& card : deal.table) {
                    card.number = (card.number % 2 == 0 ? 2 : 8) + card.number % 4 / 2;
                }
            }
            std::set<int> followed;
            for (const CardInfo& card : deal.table) {
                if (card.coveredBy.empty()) {
                    followed.insert(card.number == 1 ? 13 : card.number - 1);
                    followed.insert(card.number == 13 ? 1 : card.number + 1);
                }
            }
            for (int d = 0; d < c.deadFront; ++d) {
                for (int v = 1 + k % 13, tries = 0; tries < 13; ++tries, v = v % 13 + 1) {
                    if (followed.count(v) == 0) {
                        CardInfo dead;
                        dead.number = v;
                        dead.fromDeck = 1;
                        deal.deck.insert(deal.deck.begin(), dead);
                        break;
                    }
                }
            }
            const auto [left, score] = BruteForce(deal).best();
            const solver::Result best = solver::solve(deal);
            const std::string at = solver::toJson(deal);
            ASSERT_TRUE(best.known) << at;
            ASSERT_EQ(best.cardsLeft, left) << at;
            ASSERT_EQ(best.score, score) << at;
            const solver::Replay line = solver::replay(deal, best.moves);
            ASSERT_TRUE(line.legal) << line.why;
            EXPECT_EQ(line.play.score, score) << at;
        }
    }
}

TEST(Solver, ANodeLimitAnswersUnknown) {
    std::mt19937 rng(5);
    solver::Deal deal = randomDeal(rng);
    while (deal.table.size() < 8 || deal.deck.size() < 4) {
        deal = randomDeal(rng);
    }
    solver::Options tiny;
    tiny.nodeLimit = 2;
    const solver::Result r = solver::solve(deal, tiny);
    EXPECT_FALSE(r.known);
    EXPECT_TRUE(r.moves.empty());

    // Stopped anywhere short of the whole search, the best line offered is a real one, and
    // once the fewest cards left are known, one that leaves them.
    const solver::Result full = solver::solve(deal);
    solver::Options fewest;
    fewest.bestScore = false;
    const std::uint64_t fewestNodes = solver::solve(deal, fewest).nodes;
    ASSERT_TRUE(full.known);
    for (std::uint64_t limit = 1; limit < full.nodes; ++limit) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        solver::Options cut;
        cut.nodeLimit = limit;
        const solver::Result stopped = solver::solve(deal, cut);
        ASSERT_FALSE(stopped.known);
        EXPECT_TRUE(stopped.partial || limit < fewestNodes);
        if (stopped.partial) {
            const solver::Replay line = solver::replay(deal, stopped.bestFound.moves);
            ASSERT_TRUE(line.legal) << line.why;
            EXPECT_EQ(line.play.cardsLeft, stopped.bestFound.cardsLeft);
            EXPECT_EQ(line.play.score, stopped.bestFound.score);
            EXPECT_TRUE(limit < fewestNodes || stopped.bestFound.cardsLeft == full.cardsLeft);
        }
    }
}

// Deals of the pack whose searches restart many times, some proving that fewer cards cannot
// be left, some finding a clear late: the fewest-left search in short runs that hold the
// draws back first agrees with the one in doubling runs over the whole game, and both lines
// leave what they claim. A run cut short that kept a value it had not proven, or a value of
// the narrow game taken for the whole game's, would show here as a fewest left that differs.
TEST(Solver, BothFewestLeftSearchesAgree) {
    const std::pair<int, long long> kDeals[] = {
        {72, 1700000005},  {108, 1700000006}, {117, 1700000001},
        {270, 1700000003}, {766, 1700000218},
    };
    for (const auto& [level, clock] : kDeals) {
        SCOPED_TRACE("level " + std::to_string(level) + ", clock " + std::to_string(clock));
        const solver::Deal deal = solver::LevelDealer(level, levelText(level)).deal(clock);
        ASSERT_FALSE(deal.table.empty());
        solver::Options shortRuns;
        shortRuns.bestScore = false;
        solver::Options asBefore = shortRuns;
        asBefore.coveringBound = false;
        const solver::Result a = solver::solve(deal, shortRuns);
        const solver::Result b = solver::solve(deal, asBefore);
        ASSERT_TRUE(a.known);
        ASSERT_TRUE(b.known);
        EXPECT_EQ(a.cardsLeft, b.cardsLeft);
        for (const solver::Result* r : {&a, &b}) {
            const solver::Replay line = solver::replay(deal, r->moves);
            ASSERT_TRUE(line.legal) << line.why;
            EXPECT_TRUE(line.ended);
            EXPECT_EQ(line.play.cardsLeft, r->cardsLeft);
        }
    }
}

TEST(Solver, ReplayRefusesIllegalMoves) {
    solver::Deal deal;
    CardInfo low, high;
    low.id = 1;
    low.number = 5;
    high.id = 2;
    high.number = 6;  // lies on card 1
    deal.table = {low, high};
    solver::layOut(deal.table);
    CardInfo seven;
    seven.number = 7;
    deal.deck = {seven};
    EXPECT_FALSE(solver::replay(deal, {1}).legal);              // covered
    EXPECT_FALSE(solver::replay(deal, {solver::kDraw}).legal);  // the deck is empty
    EXPECT_FALSE(solver::replay(deal, {9}).legal);              // no such card
    const solver::Replay r = solver::replay(deal, {2, 1});
    ASSERT_TRUE(r.legal) << r.why;
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.play.cardsLeft, 0);
    EXPECT_EQ(r.play.score, 100 + 110);
    EXPECT_FALSE(solver::replay(deal, {2, 1, 2}).legal);  // the level is over
}

}  // namespace
