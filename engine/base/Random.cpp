#include "engine/base/Random.h"

#include <cstdlib>

namespace mf::random {

namespace {
Source& effects() {
    static Source source(1);
    return source;
}
}  // namespace

double effectFraction() {
    return static_cast<double>(effects().next()) / 2147483648.0;
}

#ifdef __EMSCRIPTEN__
// The browser's C library draws rand() otherwise than the desktop's: the shared generator is a
// source of the desktop's kind, seeded with 1 until seeded, as rand() is.
namespace {
Source& shared() {
    static Source source(1);
    return source;
}
}  // namespace

void seed(unsigned value) {
    shared().reseed(value);
    effects().reseed(value);
}

int next() {
    return shared().next();
}
#else
void seed(unsigned value) {
    std::srand(value);
    effects().reseed(value);
}

int next() {
    return std::rand();
}  // NOLINT: this is the one place that draws
#endif

double fraction() {
    return static_cast<double>(next()) / 2147483648.0;
}

Source::Source(unsigned seed) {
    reseed(seed);
}

void Source::reseed(unsigned seed) {
    // A seed of 0 would leave every word 0: it is taken as 1.
    state_[0] = static_cast<int32_t>(seed == 0 ? 1u : seed);
    for (int i = 1; i < kWords; ++i) {
        // 16807 * word mod (2^31 - 1), without overflow (Schrage's method).
        const int64_t word = state_[i - 1];
        const int64_t hi = word / 127773;
        const int64_t lo = word % 127773;
        int32_t next = static_cast<int32_t>(16807 * lo - 2836 * hi);
        if (next < 0) {
            next += 2147483647;
        }
        state_[i] = next;
    }
    front_ = kSeparation;
    rear_ = 0;
    // The first draws are weak: they are thrown away, ten for every word.
    for (int i = 0; i < 10 * kWords; ++i) {
        this->next();
    }
}

int Source::next() {
    const uint32_t sum =
        static_cast<uint32_t>(state_[front_]) + static_cast<uint32_t>(state_[rear_]);
    state_[front_] = static_cast<int32_t>(sum);
    front_ = (front_ + 1) % kWords;
    rear_ = (rear_ + 1) % kWords;
    return static_cast<int>(sum >> 1);
}

double Source::fraction() {
    return static_cast<double>(next()) / 2147483648.0;
}

}  // namespace mf::random
