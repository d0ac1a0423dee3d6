#include <gtest/gtest.h>

#include "engine/base/Random.h"

namespace {

// A source of its own must draw what the shared generator draws after the same seed: the
// level rating deals on many threads and must see the game's own deals. (The browser build's
// shared generator is such a source, so this also pins its deals to the desktop's.)
TEST(RandomSource, DrawsWhatTheSharedGeneratorDrawsAfterTheSameSeed) {
    for (const unsigned seed : {0u, 1u, 7u, 1700000000u, 4294967295u}) {
        mf::random::seed(seed);
        mf::random::Source source(seed);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(source.next(), mf::random::next()) << "seed " << seed << ", draw " << i;
        }
        EXPECT_EQ(source.fraction(), mf::random::fraction());
    }
}

}  // namespace
