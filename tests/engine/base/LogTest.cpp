// The log from several threads at once: workers log beside the main thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"

namespace mf {
namespace {

TEST(Log, LinesFromManyThreadsReachTheSinkWholeAndOnce) {
    std::vector<std::string> lines;
    const int sink = addLogSink([&](const std::string& line) { lines.push_back(line); });
    setLogToStderr(false);
    constexpr int kThreads = 4, kLines = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                log("worker %d line %03d", t, i);
            }
        });
    }
    // A sink comes and goes while the workers log.
    for (int i = 0; i < 50; ++i) {
        removeLogSink(addLogSink([](const std::string&) {}));
    }
    for (std::thread& w : workers) {
        w.join();
    }
    setLogToStderr(true);
    removeLogSink(sink);
    ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
    for (const std::string& line : lines) {
        EXPECT_EQ(line.size(), std::string("worker 0 line 000").size()) << line;
    }
}

}  // namespace
}  // namespace mf
