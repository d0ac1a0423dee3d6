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

}  // namespace mf::random
