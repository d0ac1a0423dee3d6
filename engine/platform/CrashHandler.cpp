/*
 * Writes a report with a backtrace when one of a few fatal signals arrives; in the browser build
 * nothing is installed. install() prepares the globals the handler reads, then registers
 * onSignal(), which builds its text in fixed buffers, writes it to a file and lets the signal take
 * its default course. uninstall() puts the earlier handlers back. The split matters: work that may
 * allocate or load code belongs in install(), because the handler can interrupt the program at any
 * point.
 */
#include "engine/platform/CrashHandler.h"

#include "engine/base/Log.h"

#ifdef __EMSCRIPTEN__

// A page has no signals to catch and no stack to walk; a fault aborts the module, and the
// browser's console shows the abort and its stack.
namespace mf {

bool CrashHandler::install(const std::string&, bool, const std::string&) {
    log("CrashHandler: no crash reports in the browser; faults show in its console");
    return false;
}

void CrashHandler::uninstall() {}

bool CrashHandler::isInstalled() {
    return false;
}

}  // namespace mf

#else

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "engine/platform/FileUtils.h"

namespace mf {

namespace {

// g_previous is indexed in step with this list, so install() and uninstall() must pair the two in
// the same way.
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr int kMaxFrames = 64;

// Everything the handler reads, prepared beforehand: no allocation happens in the handler.
char g_dir[1024];
char g_appId[64];
bool g_debug = false;
bool g_installed = false;
struct sigaction g_previous[kSignalCount];
// Its own stack, so that a stack overflow can still be reported.
alignas(16) char g_altStack[64 * 1024];
volatile sig_atomic_t g_handling = 0;

// Returns literals, since strsignal() is not async-signal-safe. A signal added to kSignals needs a
// case here to be named.
const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGABRT:
            return "SIGABRT";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGBUS:
            return "SIGBUS";
        default:
            return "signal";
    }
}

// Appends to a fixed buffer, async-signal-safe.
struct Out {
    char text[2048];
    size_t len = 0;
    // Text that does not fit is cut off silently; the last byte is kept for the terminator.
    void put(const char* s) {
        while (*s != '\0' && len + 1 < sizeof text) {
            text[len++] = *s++;
        }
        text[len] = '\0';
    }
    void putUnsigned(unsigned long long v, int base = 10) {
        char digits[32];
        int n = 0;
        // Digits come out lowest first and are then copied in reverse: 26 in base 16 yields a,
        // then 1, and prints as 1a. The do loop makes 0 print one digit.
        do {
            const int d = int(v % unsigned(base));
            digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
            v /= unsigned(base);
        } while (v != 0 && n < int(sizeof digits));
        while (n > 0 && len + 1 < sizeof text) {
            text[len++] = digits[--n];
        }
        text[len] = '\0';
    }
};

void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0) {
            return;
        }
        data += n;
        size -= size_t(n);
    }
}

void onSignal(int sig, siginfo_t* info, void*) {
    // The installed mask is empty, so another of the signals can interrupt a report. The flag
    // keeps it from starting a second one.
    if (g_handling != 0) {
        // A fault while reporting: give up at once.
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    g_handling = 1;
    const time_t now = time(nullptr);

    Out path;
    path.put(g_dir);
    path.put("crash-");
    path.putUnsigned((unsigned long long)(now));
    path.put(".log");

    Out head;
    head.put("crash report\napp: ");
    head.put(g_appId);
    head.put("\nsignal: ");
    head.putUnsigned((unsigned long long)(sig));
    head.put(" (");
    head.put(signalName(sig));
    head.put(")\naddress: 0x");
    head.putUnsigned((unsigned long long)(uintptr_t(info != nullptr ? info->si_addr : nullptr)),
                     16);
    head.put("\ntime: ");
    head.putUnsigned((unsigned long long)(now));
    head.put("\npid: ");
    head.putUnsigned((unsigned long long)(getpid()));
    head.put("\nbacktrace:\n");

    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);

    const int fd = open(path.text, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        writeAll(fd, head.text, head.len);
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
    if (g_debug) {
        writeAll(STDERR_FILENO, head.text, head.len);
        backtrace_symbols_fd(frames, count, STDERR_FILENO);
        Out tail;
        tail.put("crash log: ");
        tail.put(fd >= 0 ? path.text : "(could not be written)");
        tail.put("\n");
        writeAll(STDERR_FILENO, tail.text, tail.len);
    }
    // The handler was reset on entry (SA_RESETHAND): the signal now takes its default course.
    signal(sig, SIG_DFL);
    // The signal is normally blocked while its handler runs, so raise() leaves it pending and the
    // default action follows once onSignal() returns.
    raise(sig);
}

bool copyTo(char* dest, size_t size, const std::string& s) {
    if (s.size() + 1 > size) {
        return false;
    }
    std::memcpy(dest, s.c_str(), s.size() + 1);
    return true;
}

}  // namespace

bool CrashHandler::install(const std::string& appId, bool debug, const std::string& dir) {
    std::string d = dir.empty() ? "./" : dir;
    if (d.back() != '/') {
        d += '/';
    }
    // Room is left for "crash-<time>.log".
    if (d.size() + 32 > sizeof g_dir || !copyTo(g_appId, sizeof g_appId, appId)) {
        log("CrashHandler: the directory or the application id is too long");
        return false;
    }
    if (!FileUtils::createDirectories(d)) {
        log("CrashHandler: cannot make %s; no crash reports", d.c_str());
        return false;
    }
    // Needed before the handlers are saved again: on a second install, g_previous would otherwise
    // record onSignal() itself and the earlier handlers would be lost.
    uninstall();
    // Must come before the handlers are registered, since onSignal() reads these globals. The
    // length test above makes this copy succeed: a directory passes with at most 992 bytes.
    copyTo(g_dir, sizeof g_dir, d);
    g_debug = debug;
    g_handling = 0;

    // The first call of backtrace() loads the unwinder, which is not safe inside a handler.
    void* warm[4];
    backtrace(warm, 4);

    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    ss.ss_flags = 0;
    // An alternate stack belongs to the calling thread alone; a handler on another thread uses
    // that thread's own setting.
    sigaltstack(&ss, nullptr);

    struct sigaction sa {};
    sa.sa_sigaction = onSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) {
        sigaction(kSignals[i], &sa, &g_previous[i]);
    }
    g_installed = true;
    return true;
}

void CrashHandler::uninstall() {
    // Before a first install g_previous holds zeros, and restoring those would replace the
    // program's own handlers with the default.
    if (!g_installed) {
        return;
    }
    for (int i = 0; i < kSignalCount; ++i) {
        sigaction(kSignals[i], &g_previous[i], nullptr);
    }
    g_installed = false;
}

bool CrashHandler::isInstalled() {
    return g_installed;
}

}  // namespace mf

#endif
