/*
 * Checks that a signal calls its slots in the order they were connected, and that a slot goes away
 * through its connection or with its receiver. Receivers write their name and the value into a log
 * shared by the test, so one comparison shows both who was called and in what order.
 */
#include "engine/base/Signals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Receiver : mf::Trackable {
    Receiver(std::vector<std::string>& log, std::string name) : _log(log), _name(std::move(name)) {}
    void onValue(int v) { _log.push_back(_name + ":" + std::to_string(v)); }
    void onPing() { _log.push_back(_name + ":ping"); }
    // Held by reference: the log must outlive the receivers, so the tests declare it first.
    std::vector<std::string>& _log;
    std::string _name;
};

TEST(Signals, CallInConnectionOrderAndDisconnectOnRequestOrDestruction) {
    std::vector<std::string> log;
    mf::Signal<void(int)> changed;
    mf::Signal<void()> ping;
    auto a = std::make_unique<Receiver>(log, "a");
    Receiver b(log, "b");
    Receiver c(log, "c");
    changed.connect(mf::slot(b, &Receiver::onValue));
    changed.connect(mf::slot(*a, &Receiver::onValue));
    mf::Connection cc = changed.connect(mf::slot(c, &Receiver::onValue));
    ping.connect(mf::slot(*a, &Receiver::onPing));
    ping.connect(mf::slot(c, &Receiver::onPing));

    changed.emit(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b:1", "a:1", "c:1"}));

    log.clear();
    cc.disconnect();  // one connection only: c stays on `ping`
    a.reset();        // a leaves both signals
    changed.emit(2);
    ping.emit();
    EXPECT_EQ(log, (std::vector<std::string>{"b:2", "c:ping"}));
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_EQ(ping.size(), 1u);
}

TEST(Signals, AReceiverMayLeaveWhileTheSignalIsEmitting) {
    std::vector<std::string> log;
    mf::Signal<void(int)> changed;
    auto a = std::make_unique<Receiver>(log, "a");
    Receiver b(log, "b");
    // Connected first, so it runs first and destroys a during the emit. The slot of a is next in
    // line and must be skipped, while b behind it is still reached.
    changed.connect([&](int) { a.reset(); });
    changed.connect(mf::slot(*a, &Receiver::onValue));
    changed.connect(mf::slot(b, &Receiver::onValue));
    changed.emit(3);
    EXPECT_EQ(log, (std::vector<std::string>{"b:3"}));
}

}  // namespace
