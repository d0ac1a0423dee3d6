#pragma once

#include <cstddef>
#include <vector>

#include "engine/base/Random.h"
#include "engine/base/Singleton.h"
#include "model/CardInfo.h"

// The pool of 52 cards that level files pick from by position (1 to 52). Reached through
// `mf::Singleton<CCardInfoManager>`; built once and reshuffled for every level.
class CCardInfoManager {
public:
    static constexpr int kPoolSize = 52;
    static constexpr int kBlock = 13;

    // Four blocks of 13, suits 0 to 3 in order, numbers 1 to 13 ascending in each.
    CCardInfoManager();

    // Seeds the shared random generator with the current time in seconds, then shuffles the
    // first 12 entries of every block among themselves. The 13 of each suit stays last in its
    // block, so positions 13, 26, 39 and 52 always give the four 13s.
    void Shuffle();
    // The same shuffle drawn from `source`, which is not reseeded: a source seeded with a
    // time gives the pool the game deals at that time.
    void Shuffle(mf::random::Source& source);

    // The entry at 1-based position `index`, 1 to 52 (not checked).
    tagCardItem GetCard(int index) const { return pool[size_t(index - 1)]; }

    std::vector<tagCardItem> pool;

private:
    template <class Draw>
    void shuffleWith(Draw&& draw);
};
