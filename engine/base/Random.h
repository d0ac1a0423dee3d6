#pragma once

#include <cstdlib>

namespace mf {

// The shared random generator of the game: the C library's generator, so that seeding it pins
// every draw of a run. `fraction` is rand() / 2^31, a value in [0, 1).
namespace random {
void seed(unsigned value);
int next();  // rand()
double fraction();

// A generator of its own that gives, after the same seed, exactly the draws of the shared one.
// Work spread over threads (rating many deals at once) draws from one of these per thread, so
// that each deal sees what the game would draw and no thread disturbs another.
class Source {
public:
    explicit Source(unsigned seed);
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    int next();
    double fraction();

private:
    random_data data_{};
    char state_[128]{};  // the size of the C library's own state for rand()
};
}  // namespace random

}  // namespace mf
