#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "solver/Uniform.h"

namespace {

std::string layoutText(const char* name) {
    std::ifstream in(std::filesystem::path(MOONFOLD_SOURCE_DIR) / "tools/levels/layouts" / name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two well-known layouts dealt from uniform shuffles of a full deck clear as often as has been
// published (TriPeaks: 96.6% of 1,000 deals and 97.1% of 1,500; Golf: about 93%), within four
// binomial standard errors of a sample small enough for every build.
TEST(PublishedRates, WellKnownLayoutsClearAsPublished) {
    const struct {
        const char* file;
        int tableCards;
        int deals;
        double published;
    } cases[] = {{"tripeaks.json", 28, 300, 0.966}, {"golf.json", 35, 120, 0.93}};
    for (const auto& c : cases) {
        std::string error;
        const auto layout = solver::parseLayout(layoutText(c.file), &error);
        ASSERT_TRUE(layout.has_value()) << c.file << ": " << error;
        ASSERT_EQ(int(layout->size()), c.tableCards);
        const solver::UniformStats s =
            solver::rateUniformDeals(*layout, c.deals, 1, 0, solver::Options{3'000'000, false});
        EXPECT_EQ(s.unknown, 0) << c.file;
        const double rate = double(s.cleared) / s.deals;
        const double error4 = 4 * std::sqrt(c.published * (1 - c.published) / c.deals);
        EXPECT_NEAR(rate, c.published, error4) << c.file;
    }
}

}  // namespace
