#include "model/CardInfoManager.h"

#include <cstdlib>
#include <utility>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"

namespace {

// A uniform integer in [0, n) from `draw`: draws past the last whole multiple of n are drawn
// again, so no value is favoured.
template <class Draw>
int uniformBelow(int n, Draw& draw) {
    const int limit = (RAND_MAX / n) * n;
    int r = draw();
    while (r >= limit) {
        r = draw();
    }
    return r % n;
}

}  // namespace

CCardInfoManager::CCardInfoManager() {
    pool.reserve(kPoolSize);
    for (int k = 0; k < kPoolSize; ++k) {
        pool.push_back(tagCardItem{CardSuit(k / kBlock), k % kBlock + 1});
    }
}

template <class Draw>
void CCardInfoManager::shuffleWith(Draw&& draw) {
    // Fisher-Yates over the first 12 entries of each block.
    for (int block = 0; block < kPoolSize / kBlock; ++block) {
        const size_t first = size_t(block * kBlock);
        for (int i = kBlock - 2; i > 0; --i) {
            const int j = uniformBelow(i + 1, draw);
            std::swap(pool[first + size_t(i)], pool[first + size_t(j)]);
        }
    }
}

void CCardInfoManager::Shuffle() {
    mf::random::seed(unsigned(mf::clock::nowSeconds()));
    shuffleWith([] { return mf::random::next(); });
}

void CCardInfoManager::Shuffle(mf::random::Source& source) {
    shuffleWith([&source] { return source.next(); });
}
