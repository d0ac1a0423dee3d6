/*
 * Checks that a call by class and method name reaches the registered function, and that a failed
 * lookup returns false and logs one line.
 */
#include "engine/platform/HostBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"

TEST(HostBridge, CallsRegisteredMethodsAndReportsTheOthers) {
    std::vector<std::string> lines;
    const int sink = mf::addLogSink([&](const std::string& l) { lines.push_back(l); });
    int rated = 0;
    mf::HostBridge::registerMethod("org/moonfold/App", "RateMe", [&] { ++rated; });
    EXPECT_TRUE(mf::HostBridge::call("org/moonfold/App", "RateMe"));
    EXPECT_EQ(rated, 1);
    EXPECT_TRUE(lines.empty());

    struct Case {
        const char* cls;
        const char* method;
    };
    // Names match exactly: "rateMe" differs from "RateMe" only in case and is refused.
    for (const Case& c :
         {Case{"org/moonfold/App", "rateMe"}, Case{"org/moonfold/Other", "RateMe"}, Case{"", ""}}) {
        lines.clear();
        EXPECT_FALSE(mf::HostBridge::call(c.cls, c.method));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("not found"), std::string::npos) << lines[0];
    }

    // A method may unregister itself while it runs.
    mf::HostBridge::registerMethod("A", "once",
                                   [] { mf::HostBridge::registerMethod("A", "once", {}); });
    // Registering an empty function removes the pair, here in mid-call, yet the call still returns
    // true.
    EXPECT_TRUE(mf::HostBridge::call("A", "once"));
    EXPECT_FALSE(mf::HostBridge::isRegistered("A", "once"));
    EXPECT_EQ(rated, 1);
    // The registry and the sink hold references to this test's locals, so both are released before
    // it returns.
    mf::HostBridge::clear();
    mf::removeLogSink(sink);
}
