/*
 * Gives wall time, which a pinned value replaces, and monotonic time, which pinning does not
 * affect.
 */
#include "engine/base/Clock.h"

#include <chrono>

namespace mf::clock {

namespace {
std::optional<int64_t> g_pinned;
}

int64_t nowSeconds() {
    if (g_pinned) {
        return *g_pinned;
    }
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double nowSecondsPrecise() {
    if (g_pinned) {
        return static_cast<double>(*g_pinned);
    }
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// An empty optional goes back to the system clock; 0 is a valid pinned time.
void pin(std::optional<int64_t> seconds) {
    g_pinned = seconds;
}

bool pinned() {
    return g_pinned.has_value();
}

double monotonic() {
    // Set on the first call, which therefore returns about 0.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace mf::clock
