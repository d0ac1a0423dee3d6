// Per-frame updates and timed calls of nodes, as the frame loop runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "tests/support/EngineFixture.h"

namespace mf {
namespace {

// A node that notes every update it gets.
class Ticker : public Node {
public:
    static Ticker* create() { return createRef<Ticker>(); }
    void update(float dt) override {
        ++updates;
        total += dt;
    }
    int updates = 0;
    double total = 0;
};

class SchedulerTest : public test::EngineFixture {
protected:
    void run(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) {
            ++frame;
            frames(1, dt);
        }
    }
    int frame = 0;
};

TEST_F(SchedulerTest, UpdateRunsEveryFrameWhileTheNodeRuns) {
    RefPtr<Ticker> t(Ticker::create());
    t->scheduleUpdate();  // not in a scene yet: waits
    run(5);
    EXPECT_EQ(t->updates, 0);
    scene()->addChild(t.get());
    run(10);
    EXPECT_EQ(t->updates, 10);
    EXPECT_NEAR(t->total, 10.0 / 60, 1e-6);
    t->unscheduleUpdate();
    run(3);
    EXPECT_EQ(t->updates, 10);
}

TEST_F(SchedulerTest, OnceAfterADelayFiresOnceInTheFrameItsTimeComes) {
    // Frame n ends n/60 s after the call was scheduled; no frame may be lost to rounding.
    Node* n = Node::create();
    scene()->addChild(n);
    for (float delay : {0.1f, 0.5f, 0.75f, 0.8f, 1.0f, 2.0f, 10.0f}) {
        frame = 0;
        std::vector<int> fired;
        float passed = 0;
        n->scheduleOnce(
            [&](float elapsed) {
                fired.push_back(frame);
                passed = elapsed;
            },
            delay, "once");
        run(int(std::lround(delay * 60)) + 5);
        EXPECT_EQ(fired, std::vector<int>{int(std::lround(delay * 60))}) << delay;
        EXPECT_NEAR(passed, delay, 1e-4) << delay;
        EXPECT_FALSE(n->isScheduled("once"));
    }
}

TEST_F(SchedulerTest, IntervalCallsAndUnschedulingFromInsideACall) {
    Node* n = Node::create();
    scene()->addChild(n);
    std::vector<std::string> calls;
    int ticks = 0;
    n->schedule(
        [&](float) {
            calls.push_back("tick");
            if (++ticks == 3) {
                n->unschedule("tick");  // its own entry, while it runs
            }
        },
        0.1f, "tick");
    n->scheduleOnce(
        [&](float) {
            calls.push_back("once");
            n->unschedule("later");  // another entry, due in this same frame
            n->scheduleOnce([&](float) { calls.push_back("new"); }, 0, "new");
        },
        0.2f, "once");
    n->scheduleOnce([&](float) { calls.push_back("later"); }, 0.2f, "later");
    run(12);
    run(30);
    EXPECT_EQ(calls, std::vector<std::string>({"tick", "tick", "once", "new", "tick"}));
}

TEST_F(SchedulerTest, RemovalWithoutCleanupPausesAndReentryResumes) {
    Ticker* t = Ticker::create();
    scene()->addChild(t);
    RefPtr<Ticker> keep(t);
    t->scheduleUpdate();
    int fired = 0;
    t->scheduleOnce([&](float) { ++fired; }, 0.5f, "once");
    run(20);
    t->removeFromParentAndCleanup(false);
    run(60);
    EXPECT_EQ(t->updates, 20);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(t->isScheduled("once"));
    scene()->addChild(t);
    run(9);
    EXPECT_EQ(fired, 0);  // 20 + 9 frames of the half second have passed
    run(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(t->updates, 30);

    // With clean-up everything stops for good.
    t->schedule([&](float) { ++fired; }, 0, "each");
    t->removeFromParent();
    scene()->addChild(t);
    run(5);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(t->updates, 30);
    EXPECT_FALSE(t->isScheduled("each"));
}

TEST_F(SchedulerTest, DirectorPauseStopsTime) {
    Ticker* t = Ticker::create();
    scene()->addChild(t);
    t->scheduleUpdate();
    Director::getInstance()->pause();
    run(5);
    Director::getInstance()->resume();
    run(2);
    EXPECT_EQ(t->updates, 2);
}

TEST_F(SchedulerTest, ADestroyedNodeLeavesNothingScheduled) {
    int fired = 0;
    {
        RefPtr<Ticker> t(Ticker::create());
        scene()->addChild(t.get());
        t->schedule([&](float) { ++fired; }, 0, "each");
        t->scheduleUpdate();
        run(1);
        t->removeFromParentAndCleanup(false);  // paused, still scheduled
    }
    run(5);  // the node is gone: its entries must not run on a dead node
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace mf
