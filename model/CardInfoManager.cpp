#include "model/CardInfoManager.h"

#include <cstdlib>
#include <utility>

#include "engine/base/Clock.h"
#include "engine/base/Random.h"

namespace {

// A uniform integer in [0, n) from the shared generator: draws past the last whole multiple
// of n are drawn again, so no value is favoured.
int uniformBelow(int n) {
    const int limit = (RAND_MAX / n) * n;
    int r = mf::random::next();
    while (r >= limit) {
        r = mf::random::next();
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

void CCardInfoManager::Shuffle() {
    mf::random::seed(unsigned(mf::clock::nowSeconds()));
    // Fisher-Yates over the first 12 entries of each block.
    for (int block = 0; block < kPoolSize / kBlock; ++block) {
        const size_t first = size_t(block * kBlock);
        for (int i = kBlock - 2; i > 0; --i) {
            const int j = uniformBelow(i + 1);
            std::swap(pool[first + size_t(i)], pool[first + size_t(j)]);
        }
    }
}
