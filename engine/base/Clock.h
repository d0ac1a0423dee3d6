#pragma once

#include <cstdint>
#include <optional>

namespace mf {

// The wall clock. A run can pin it (--clock T) so that every "now" is T seconds, which makes
// seeding by the time reproducible.
namespace clock {
int64_t nowSeconds();
double nowSecondsPrecise();
void pin(std::optional<int64_t> seconds);
bool pinned();
// Monotonic seconds since an arbitrary start, for measuring durations.
double monotonic();
}  // namespace clock

}  // namespace mf
