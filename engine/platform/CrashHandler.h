#pragma once

#include <string>

namespace mf {

// The crash reporter: on a fatal signal (SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS) it writes
// "crash-<unix time>.log" into a directory, with the signal, the application identifier and a
// backtrace, then lets the signal take its default course (the process dies with it, and a
// core dump is made where the system makes one).
//
// The handler only makes async-signal-safe calls; everything it needs (the directory, the
// identifier, the unwinder) is prepared by `install`. With `debug` the report also goes to
// standard error.
class CrashHandler {
public:
    // False (logged) when the directory cannot be made or is too long; the game goes on
    // without a crash reporter.
    static bool install(const std::string& appId, bool debug, const std::string& dir);
    // Restores the handlers that were there before `install`.
    static void uninstall();
    static bool isInstalled();
};

}  // namespace mf
