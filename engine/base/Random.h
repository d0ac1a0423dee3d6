#pragma once

#include <cstdint>
#include <cstdlib>

namespace mf {

// The shared random generator of the game: the C library's generator, so that seeding it pins
// every draw of a run. `fraction` is rand() / 2^31, a value in [0, 1).
namespace random {
void seed(unsigned value);
int next();  // rand()
double fraction();
// A fraction in [0, 1) for what is only seen (the particles of effects), from a generator of its
// own that `seed` seeds too: how many particles a frame happens to emit (the animation pace
// decides that) never moves the draws that deal and refresh the cards.
double effectFraction();

// A generator of its own that gives, after the same seed, exactly the draws of the shared one.
// Work spread over threads (rating many deals at once) draws from one of these per thread, so
// that each deal sees what the game would draw and no thread disturbs another.
//
// It is the GNU C library's rand() written out (an additive feedback generator over 31 words,
// seeded by a multiplicative one), so that it needs no library extension and draws the same on
// every platform. Where the C library's rand() draws otherwise (the browser's), the shared
// generator is one of these too, so that a level deals there as it does on the desktop.
class Source {
public:
    explicit Source(unsigned seed);
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Starts the draws again as a new source of this seed would.
    void reseed(unsigned seed);
    int next();
    double fraction();

private:
    static constexpr int kWords = 31;
    static constexpr int kSeparation = 3;
    int32_t state_[kWords]{};
    int front_ = kSeparation;
    int rear_ = 0;
};
}  // namespace random

}  // namespace mf
