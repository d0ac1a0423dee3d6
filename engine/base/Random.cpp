#include "engine/base/Random.h"

#include <cstdlib>

namespace mf::random {

void seed(unsigned value) {
    std::srand(value);
}

int next() {
    return std::rand();
}  // NOLINT: this is the one place that draws

double fraction() {
    return static_cast<double>(next()) / 2147483648.0;
}

Source::Source(unsigned seed) {
    // The same state size and seeding as rand(): the C library draws rand() from random().
    initstate_r(seed, state_, sizeof state_, &data_);
}

int Source::next() {
    int32_t value = 0;
    random_r(&data_, &value);
    return value;
}

double Source::fraction() {
    return static_cast<double>(next()) / 2147483648.0;
}

}  // namespace mf::random
