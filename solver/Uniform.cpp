/*
 * Turns layout text into placed cards, fills them from a seeded shuffle, and counts how many such
 * deals the solver clears. Each deal copies the layout and writes its own suits and numbers into
 * the copy, so threads can share one layout. Workers take deal numbers from a common counter and
 * add their private tallies to the total once, at their end.
 */
#include "solver/Uniform.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "model/CardInfoManager.h"
#include "model/Level.h"

namespace solver {

std::optional<std::vector<CardInfo>> parseLayout(const std::string& text, std::string* error) {
    const CCardInfoManager unshuffled;
    CLevel level(0, text, unshuffled);
    if (level.floatList.empty() || level.floatList.size() >= size_t(CCardInfoManager::kPoolSize)) {
        if (error != nullptr) {
            *error = "a layout is a level file with 1 to 51 readable cards";
        }
        return std::nullopt;
    }
    std::vector<CardInfo> cards = std::move(level.floatList);
    layOut(cards);
    return cards;
}

Deal uniformDeal(const std::vector<CardInfo>& layout, unsigned seed, int number) {
    // One source per deal, so that a deal is the same whichever thread makes it.
    mf::random::Source source(seed * 2654435761u + unsigned(number));
    std::vector<tagCardItem> cards;
    for (int k = 0; k < CCardInfoManager::kPoolSize; ++k) {
        cards.push_back(tagCardItem{CardSuit(k / 13), k % 13 + 1});
    }
    for (int i = int(cards.size()) - 1; i > 0; --i) {
        const int n = i + 1;
        // Draws at or above the largest multiple of n are thrown away, since r % n would otherwise
        // favour small remainders. With RAND_MAX 2147483647 and n = 52 the limit is 2147483624,
        // and 23 goes into 41297762 full rounds of 52.
        const int limit = (RAND_MAX / n) * n;
        int r = source.next();
        while (r >= limit) {
            r = source.next();
        }
        std::swap(cards[size_t(i)], cards[size_t(r % n)]);
    }
    Deal d;
    d.table = layout;
    size_t next = 0;
    // The layout must have no more than 52 cards, which parseLayout ensures; 28 on the table leave
    // 24 for the deck.
    for (CardInfo& c : d.table) {
        c.suit = cards[next].suit;
        c.number = cards[next].number;
        ++next;
    }
    for (; next < cards.size(); ++next) {
        CardInfo c;
        c.suit = cards[next].suit;
        c.number = cards[next].number;
        c.fromDeck = 1;
        d.deck.push_back(c);
    }
    return d;
}

UniformStats rateUniformDeals(const std::vector<CardInfo>& layout, int deals, unsigned seed,
                              int threads, const Options& options) {
    UniformStats total;
    std::mutex adding;
    std::atomic<int> next{0};
    auto work = [&] {
        UniformStats mine;
        // The atomic increment gives each number to one thread only; a thread stops at its first
        // number past the end.
        for (int k = next++; k < deals; k = next++) {
            const Deal d = uniformDeal(layout, seed, k);
            const double t0 = mf::clock::monotonic();
            const Result r = solve(d, options);
            mine.millis += (mf::clock::monotonic() - t0) * 1000;
            mine.deals += 1;
            // A search that stopped early counts as unknown and never as cleared, so cleared /
            // deals is a lower bound of the clear rate.
            mine.unknown += r.known ? 0 : 1;
            mine.cleared += r.known && r.cleared ? 1 : 0;
        }
        const std::lock_guard<std::mutex> lock(adding);
        total.deals += mine.deals;
        total.cleared += mine.cleared;
        total.unknown += mine.unknown;
        total.millis += mine.millis;
    };
    // hardware_concurrency may return 0 when it cannot tell, and without one worker no deal would
    // be solved.
    const unsigned n =
        threads > 0 ? unsigned(threads) : std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < n; ++t) {
        pool.emplace_back(work);
    }
    for (std::thread& t : pool) {
        t.join();
    }
    return total;
}

}  // namespace solver
