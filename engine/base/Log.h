#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace mf {

// The engine log: printf-style lines. Every line goes to each installed sink; by default only
// standard error. Tests install a sink to read what was logged.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);
// A line for tracing the game's inner workings, written only while debug lines are on (off by
// default, `--debug-log`): some are written thousands of times a deal.
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setDebugLog(bool on);
bool debugLogOn();

using LogSink = std::function<void(const std::string& line)>;
// Adds a sink and returns its id, for `removeLogSink`.
int addLogSink(LogSink sink);
void removeLogSink(int id);
// Sends lines to standard error or not (on by default).
void setLogToStderr(bool on);
// Also appends every line to this file (empty path: stop).
bool setLogFile(const std::string& path);

}  // namespace mf
