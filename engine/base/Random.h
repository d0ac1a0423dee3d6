#pragma once

namespace mf {

// The shared random generator of the game: the C library's generator, so that seeding it pins
// every draw of a run. `fraction` is rand() / 2^31, a value in [0, 1).
namespace random {
void seed(unsigned value);
int next();  // rand()
double fraction();
}  // namespace random

}  // namespace mf
