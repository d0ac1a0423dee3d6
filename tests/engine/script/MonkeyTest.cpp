#include "engine/script/Monkey.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/director/Director.h"
#include "engine/ui/Button.h"
#include "tests/engine/ui/UiTestFixture.h"

namespace {

class MonkeyTest : public UiTest {
protected:
    void TearDown() override {
        mf::Monkey::clearRegistrations();
        UiTest::TearDown();
    }
    // Runs a monkey over the scene until it ends; the frames it took.
    static int play(mf::Monkey& monkey) {
        int n = 0;
        mf::Director* d = mf::Director::getInstance();
        while (!d->isEnding() && n < 100000) {
            monkey.beforeFrame();
            d->mainLoop(1.0f / 60.0f);
            monkey.afterFrame();
            ++n;
        }
        d->cancelEnd();
        return n;
    }
};

// Taps go mostly to what can be touched; the first broken invariant stops the run with the
// seed and the event, and the same seed breaks it at the same event again.
TEST_F(MonkeyTest, StopsAtTheFirstBrokenInvariantAndReplaysFromItsSeed) {
    auto* button = mf::ui::Button::create("btn.png");
    button->setPosition(mf::Vec2(900, 100));
    int clicks = 0;
    button->addClickEventListener([&clicks](mf::Ref*) { ++clicks; });
    scene->addChild(button);
    mf::Monkey::addInvariant("clicks", [&clicks]() -> std::string {
        return clicks >= 20 ? "clicked " + std::to_string(clicks) + " times" : "";
    });

    mf::Monkey first(100000, 42);
    play(first);
    EXPECT_TRUE(first.finished());
    ASSERT_EQ(first.failure().rfind("monkey: seed 42, event ", 0), 0u) << first.failure();
    EXPECT_NE(first.failure().find(": clicks: clicked 20 times"), std::string::npos);
    // Twenty clicks on a small button: far fewer events than a blind tapper would need.
    EXPECT_LT(first.eventsSent(), 200);

    clicks = 0;
    mf::Monkey again(100000, 42);
    play(again);
    EXPECT_EQ(again.failure(), first.failure());
}

TEST_F(MonkeyTest, EndsAfterItsEventsWhenEveryInvariantHolds) {
    mf::Monkey::addInvariant("always", [] { return std::string(); });
    mf::Monkey monkey(300, 1);
    play(monkey);
    EXPECT_TRUE(monkey.finished());
    EXPECT_EQ(monkey.failure(), "");
    EXPECT_EQ(monkey.eventsSent(), 300);
}

}  // namespace
