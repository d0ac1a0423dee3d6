/*
 * Lets forked children die of fatal signals under the crash handler and checks from the parent
 * what is left. The signals must not hit the test process itself, so the child installs the
 * handler and raises or provokes the fault, while the parent waits, looks at how the child ended
 * and then reads the log directory. The child's exit codes 3, 4 and 5 tell apart a refused
 * install, a signal survived and a failed mmap. The last test runs without a child and only checks
 * refusals.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "engine/platform/CrashHandler.h"
#include "engine/platform/FileUtils.h"

namespace mf {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> crashLogs(const fs::path& dir) {
    std::vector<fs::path> found;
    std::error_code ec;
    // With the error code a missing directory gives an empty list instead of an exception.
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("crash-", 0) == 0 && e.path().extension() == ".log") {
            found.push_back(e.path());
        }
    }
    return found;
}

// A child process installs the handler and dies of `sig`; the log must be there afterwards,
// and the child must still die of that signal.
void expectCrashReport(int sig, const char* name) {
    // The last part is not created here, so the handler has to make the directory itself.
    const fs::path dir = fs::path(::testing::TempDir()) /
                         ("crash-" + std::string(name) + "-" + std::to_string(getpid())) /
                         "not-yet-made";
    fs::remove_all(dir.parent_path());

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit keeps the child from running the remaining tests and from flushing output buffers
    // copied from the parent.
    if (child == 0) {
        if (!CrashHandler::install("MNFLDTEST1", false, dir.string())) {
            _exit(3);
        }
        raise(sig);
        _exit(4);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << name << " exit status " << status;
    EXPECT_EQ(WTERMSIG(status), sig) << name;

    const auto logs = crashLogs(dir);
    ASSERT_EQ(logs.size(), 1u) << name;
    std::string text;
    ASSERT_TRUE(FileUtils::readFile(logs[0].string(), text));
    EXPECT_NE(text.find("app: MNFLDTEST1"), std::string::npos) << text;
    EXPECT_NE(text.find("(" + std::string(name) + ")"), std::string::npos) << text;
    const size_t trace = text.find("backtrace:\n");
    ASSERT_NE(trace, std::string::npos) << text;
    // The heading with its line break is 11 characters, so this needs at least two more after it.
    EXPECT_GT(text.size(), trace + 12) << "the backtrace has frames";
    fs::remove_all(dir.parent_path());
}

TEST(CrashHandler, FatalSignalsWriteALogAndStillEndTheProcess) {
    const std::pair<int, const char*> signals[] = {
        {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGFPE, "SIGFPE"},
        {SIGILL, "SIGILL"},   {SIGBUS, "SIGBUS"},
    };
    for (const auto& [sig, name] : signals) {
        expectCrashReport(sig, name);
    }
}

TEST(CrashHandler, RealFaultIsReported) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("crash-fault-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // If the install were refused, the fault would leave no log and the count below would
        // fail.
        CrashHandler::install("MNFLDTEST1", false, dir.string());
        // A page that may not be touched: a true fault, not one the sanitizers call undefined.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) {
            _exit(5);
        }
        *static_cast<volatile int*>(page) = 1;
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(crashLogs(dir).size(), 1u);
    fs::remove_all(dir);
}

TEST(CrashHandler, UnusableDirectoryIsRefusedWithoutHarm) {
    const fs::path file =
        fs::path(::testing::TempDir()) / ("crash-a-file-" + std::to_string(getpid()));
    // A plain file can't have a directory under it, so making `sub` must fail.
    FileUtils::writeFileAtomically(file.string(), "x");
    EXPECT_FALSE(CrashHandler::install("MNFLDTEST1", false, (file / "sub").string()));
    EXPECT_FALSE(CrashHandler::install("MNFLDTEST1", false, std::string(2000, 'd')));
    // Earlier installs happened in children, so this process has none unless a refused call left
    // one behind.
    EXPECT_FALSE(CrashHandler::isInstalled());
    fs::remove(file);
}

}  // namespace
}  // namespace mf
