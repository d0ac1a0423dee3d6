#include "engine/base/Log.h"

#include <cstdio>
#include <map>
#include <vector>

namespace mf {

namespace {
struct LogState {
    std::map<int, LogSink> sinks;
    int nextId = 1;
    bool toStderr = true;
    bool debug = false;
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
    const int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void removeLogSink(int id) {
    state().sinks.erase(id);
}

void setLogToStderr(bool on) {
    state().toStderr = on;
}

bool setLogFile(const std::string& path) {
    LogState& s = state();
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
