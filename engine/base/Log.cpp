#include "engine/base/Log.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace mf {

namespace {
// Workers (the daily deal's maker, the hint search, the store's writer) log too: every line
// and every change of where lines go is taken under one lock, so lines never interleave and a
// sink is never called while another thread adds or removes one. The lock is recursive since a
// sink may remove itself, or log, while it runs.
struct LogState {
    std::recursive_mutex lock;
    std::map<int, LogSink> sinks;
    int nextId = 1;
    bool toStderr = true;
    std::atomic<bool> debug = false;  // read without the lock: a line not logged takes none
    FILE* file = nullptr;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void logv(const char* format, va_list args) {
    char stack[1024];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(stack, sizeof stack, format, copy);
    va_end(copy);
    std::string line;
    if (n < 0) {
        line = format;
    } else if (static_cast<size_t>(n) < sizeof stack) {
        line.assign(stack, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, args);
        line.assign(big.data(), static_cast<size_t>(n));
    }
    LogState& s = state();
    const std::lock_guard<std::recursive_mutex> hold(s.lock);
    if (s.toStderr) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (s.file) {
        std::fprintf(s.file, "%s\n", line.c_str());
        std::fflush(s.file);
    }
    // A sink may remove itself while it runs; walk a copy.
    const auto sinks = s.sinks;
    for (const auto& [id, sink] : sinks) {
        sink(line);
    }
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

void logDebug(const char* format, ...) {
    if (!state().debug) {
        return;
    }
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

void setDebugLog(bool on) {
    state().debug = on;
}

bool debugLogOn() {
    return state().debug;
}

int addLogSink(LogSink sink) {
    LogState& s = state();
    const std::lock_guard<std::recursive_mutex> hold(s.lock);
    const int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void removeLogSink(int id) {
    LogState& s = state();
    const std::lock_guard<std::recursive_mutex> hold(s.lock);
    s.sinks.erase(id);
}

void setLogToStderr(bool on) {
    LogState& s = state();
    const std::lock_guard<std::recursive_mutex> hold(s.lock);
    s.toStderr = on;
}

bool setLogFile(const std::string& path) {
    LogState& s = state();
    const std::lock_guard<std::recursive_mutex> hold(s.lock);
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) {
        return true;
    }
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

}  // namespace mf
