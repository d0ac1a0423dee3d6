/*
 * Drives a horizontal ScrollView with simulated touches and frames, and checks where its inner
 * container ends up, which events it raises, which touches its children get and what is drawn. The
 * fixture builds the view and records its events in a list; a test drags or jumps, lets frames
 * pass, then reads the container's x and counts events. Moving on through the content makes x more
 * negative, from 0 at the start to -kRange at the end. Since a jump raises events too, the list is
 * cleared after one whose events should not count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "tests/engine/ui/UiTestFixture.h"

using namespace mf;
using ui::ScrollViewEventType;

namespace {

constexpr float kInnerWidth = 128368;  // 113 slices of 1136
// The container's full travel, 128368 - 1136 = 127232. It holds only while the view is 1136 wide;
// a test that changes the width has to work out its own.
constexpr float kRange = kInnerWidth - 1136;

class ScrollViewTest : public UiTest {
protected:
    // Bounce starts switched off, so a test that needs it turns it on. The base SetUp() runs first
    // because the view is added to the fixture's scene.
    void SetUp() override {
        UiTest::SetUp();
        view = ui::ScrollView::create();
        view->setContentSize(Size(1136, 640));
        view->setDirection(ui::ScrollView::Direction::HORIZONTAL);
        view->setBounceEnabled(false);
        view->setTouchEnabled(true);
        view->addEventListener([this](Ref*, ScrollViewEventType t) { events.push_back(t); });
        scene->addChild(view);
        view->setInnerContainerSize(Size(kInnerWidth, 640));
    }
    float x() const { return view->getInnerContainerPosition().x; }
    size_t count(ScrollViewEventType t) const {
        return static_cast<size_t>(std::count(events.begin(), events.end(), t));
    }
    // Lets a fling run out; gives the x of every frame.
    std::vector<float> settle(int maxFrames = 600) {
        std::vector<float> xs;
        // The cap turns a glide that fails to end into a failed check instead of a hang. If
        // nothing is gliding the result is empty, so checks looping over it pass without looking
        // at a frame; callers therefore also check the size or the final x.
        for (int i = 0; i < maxFrames && view->isAutoScrolling(); ++i) {
            frames();
            xs.push_back(x());
        }
        return xs;
    }

    ui::ScrollView* view = nullptr;
    std::vector<ScrollViewEventType> events;
};

}  // namespace

TEST_F(ScrollViewTest, ASlowDragFollowsTheFingerAndStopsWithIt) {
    // The final false leaves the finger down, so the test can choose when to release it. The
    // finger travels 500 - 800 = -300 across and 20 up, and only the first part may show.
    drag(Vec2(800, 300), Vec2(500, 320), 30, false);
    EXPECT_FLOAT_EQ(x(), -300);  // vertical movement ignored
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0);
    frames(12);  // the finger rests before letting go: no fling
    release(Vec2(500, 320));
    frames(30);
    EXPECT_FLOAT_EQ(x(), -300);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_GT(count(ScrollViewEventType::SCROLLING), 0u);
    EXPECT_EQ(count(ScrollViewEventType::SCROLLING_BEGAN), 1u);
}

TEST_F(ScrollViewTest, AFlingGlidesOnSlowingDownThenStops) {
    // The same 300 units as in the slow drag, but in 3 steps instead of 30 and released straight
    // away, which is what makes it a fling.
    drag(Vec2(900, 300), Vec2(600, 300), 3);
    const float atRelease = x();
    EXPECT_FLOAT_EQ(atRelease, -300);
    const std::vector<float> xs = settle();
    ASSERT_GT(xs.size(), 3u);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_LT(xs.back(), atRelease - 300);  // it went on well past the finger
    // Steps are counted positive towards the end of the content. Each must be no longer than the
    // one before, with 1e-3 of slack for float rounding in the subtraction.
    float previousStep = atRelease - xs[0];
    for (size_t i = 1; i < xs.size(); ++i) {
        const float step = xs[i - 1] - xs[i];
        EXPECT_GE(step, 0) << "frame " << i;
        EXPECT_LE(step, previousStep + 1e-3f) << "frame " << i;
        previousStep = step;
    }
    EXPECT_EQ(count(ScrollViewEventType::AUTOSCROLL_ENDED), 1u);
    const float rest = x();
    frames(10);
    EXPECT_FLOAT_EQ(x(), rest);
}

TEST_F(ScrollViewTest, WithoutBounceTheEdgesHoldFast) {
    // Pulling right at the start does nothing.
    drag(Vec2(300, 300), Vec2(900, 300), 6);
    for (float v : settle()) {
        EXPECT_LE(v, 0);
    }
    EXPECT_FLOAT_EQ(x(), 0);

    // A fling towards the end stops exactly there, reported once.
    view->jumpToPercentHorizontal(99.8f);
    // Drops the events of the jump itself. At 99.8 percent about 254 of the 127232 units are left,
    // so the 600-unit drag is more than enough to reach the end.
    events.clear();
    drag(Vec2(900, 300), Vec2(300, 300), 3);
    for (float v : settle()) {
        EXPECT_GE(v, -kRange);
    }
    EXPECT_FLOAT_EQ(x(), -kRange);
    EXPECT_EQ(count(ScrollViewEventType::SCROLL_TO_RIGHT), 1u);
    EXPECT_EQ(count(ScrollViewEventType::BOUNCE_RIGHT), 0u);
}

TEST_F(ScrollViewTest, WithBounceADragPastTheStartSpringsBack) {
    view->setBounceEnabled(true);
    drag(Vec2(300, 300), Vec2(500, 300), 10, false);
    EXPECT_GT(x(), 0);
    EXPECT_LT(x(), 200);  // pulled against resistance
    release(Vec2(500, 300));
    // settle() advances frames only while isAutoScrolling() holds, so this relies on the spring
    // back counting as auto scrolling.
    settle();
    EXPECT_FLOAT_EQ(x(), 0);
    EXPECT_EQ(count(ScrollViewEventType::BOUNCE_LEFT), 1u);
}

TEST_F(ScrollViewTest, JumpToPercentPlacesTheContainerAndReportsIt) {
    // Percentages outside 0 to 100 are clamped. The last row must stay last: it leaves x at -1500,
    // which the check of the visible rectangle after the loop depends on.
    const struct {
        float percent;
        float x;
    } cases[] = {{0, 0},         {50, -kRange / 2}, {100, -kRange},
                 {150, -kRange}, {-5, 0},           {1500 * 100 / kRange, -1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        // Starting from 37 percent makes each case a real move, even the one to 0, so the single
        // SCROLLING event counted below belongs to the second jump.
        view->jumpToPercentHorizontal(37);
        events.clear();
        view->jumpToPercentHorizontal(c.percent);
        // Near 127232 neighbouring floats lie about 0.008 apart, so 0.01 allows for one rounding
        // step.
        EXPECT_NEAR(x(), c.x, 0.01f);
        // Listeners learn the new place from the event alone.
        EXPECT_EQ(count(ScrollViewEventType::SCROLLING), 1u);
        EXPECT_FALSE(view->isAutoScrolling());
    }
    // The window as seen from the container: with x at -1500 its left edge lies at 1500.
    const Rect window = view->getVisibleRect();
    EXPECT_NEAR(window.origin.x, 1500, 0.01f);
    EXPECT_EQ(window.size, Size(1136, 640));
}

TEST_F(ScrollViewTest, ScrollToPercentMovesOverTheGivenTime) {
    // The target is -63616. After 30 frames the move is still under way and after 61 it is done,
    // which fits one second at 60 frames a second with a frame to spare.
    view->scrollToPercentHorizontal(50, 1.0f);
    frames(30);
    EXPECT_LT(x(), 0);
    EXPECT_GT(x(), -kRange / 2);
    EXPECT_TRUE(view->isAutoScrolling());
    frames(31);
    EXPECT_FLOAT_EQ(x(), -kRange / 2);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_EQ(count(ScrollViewEventType::AUTOSCROLL_ENDED), 1u);
}

TEST_F(ScrollViewTest, AChildWidgetGetsTapsAndLosesDragsToTheView) {
    auto* b = ui::Button::create("btn.png");
    b->setPosition(400, 300);
    view->addChild(b);
    // addChild() on the view hands the child to the inner container, which is why it scrolls
    // along.
    EXPECT_EQ(b->getParent(), view->getInnerContainer());
    std::vector<ui::TouchEventType> seen;
    b->addTouchEventListener([&](Ref*, ui::TouchEventType t) { seen.push_back(t); });

    press(Vec2(400, 300));
    move(Vec2(404, 300));  // a wobble under the threshold stays a tap
    release(Vec2(404, 300));
    EXPECT_EQ(seen,
              (std::vector<ui::TouchEventType>{ui::TouchEventType::BEGAN, ui::TouchEventType::MOVED,
                                               ui::TouchEventType::ENDED}));
    EXPECT_FLOAT_EQ(x(), 0);

    seen.clear();
    drag(Vec2(400, 300), Vec2(300, 300), 10, false);
    // There is no MOVED between the two: the view took over before the button heard of a move.
    EXPECT_EQ(seen, (std::vector<ui::TouchEventType>{ui::TouchEventType::BEGAN,
                                                     ui::TouchEventType::CANCELED}));
    EXPECT_FLOAT_EQ(x(), -100);  // the whole drag, not only what followed the take-over
    release(Vec2(300, 300));
    // Letting go after the take-over sends the button nothing more, so a scroll that began on it
    // does not end as a click.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ScrollViewTest, ChildrenOutsideTheWindowTakeNoTouch) {
    view->setContentSize(Size(500, 640));
    auto* b = ui::Button::create("btn.png");
    b->setPosition(700, 300);  // right of the 500-wide window
    view->addChild(b);
    int touched = 0;
    b->addTouchEventListener([&](Ref*, ui::TouchEventType) { ++touched; });
    tap(Vec2(700, 300));
    EXPECT_EQ(touched, 0);
    // The travel is worked out afresh for the 500-wide window, as kRange assumes 1136. The result
    // is x = -400, which brings the button from 700 to 300.
    view->jumpToPercentHorizontal(
        100 * 400 / (kInnerWidth - 500));  // the button comes into the window at x 300
    tap(Vec2(300, 300));
    EXPECT_GT(touched, 0);
}

TEST_F(ScrollViewTest, AScaledViewMovesByTheFingerInItsOwnUnits) {
    view->setContentSize(Size(853.3333f, 640));
    view->setScale(1.2f);
    drag(Vec2(600, 300), Vec2(480, 300), 20, false);
    // The finger moves 120 units on screen; divided by the scale of 1.2 that is 100 of the view's
    // own.
    EXPECT_NEAR(x(), -100, 0.01f);
    frames(12);
    release(Vec2(480, 300));
}

TEST_F(ScrollViewTest, DrawsOnlyWhatReachesIntoTheWindow) {
    auto* inView = Sprite::create("tick.png");
    inView->setPosition(200, 300);
    view->addChild(inView);
    auto* farRight = Sprite::create("tick.png");
    farRight->setPosition(5000, 300);
    view->addChild(farRight);
    // A container placed far away whose picture lies inside the window.
    Node* holder = Node::create();
    // The picture ends up at -5000 + 5400 = 400, inside the window, so skipping must be decided by
    // where a picture lies and not by where its parent does.
    holder->setPosition(-5000, 0);
    auto* reaching = Sprite::create("tick.png");
    reaching->setPosition(5400, 300);
    holder->addChild(reaching);
    view->addChild(holder);

    const auto triangles = [] {
        frames();
        return Director::getInstance()->getRenderer()->stats().triangles;
    };
    EXPECT_EQ(triangles(), 4u);  // two quads: the far-right picture is skipped
    // With x at -4500 the far-right picture shows at 500, while the other two move to about -4300
    // and -4100.
    view->jumpToPercentHorizontal(100 * 4500 / kRange);
    EXPECT_EQ(triangles(), 2u);  // now only the far-right one is in the window
}

namespace {

// Keeps the clip in force at each draw.
class ClipRecorder : public NullRenderer {
public:
    ClipRecorder() : NullRenderer(Size(1136, 640)) {}
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount, BlendMode blend) override {
        NullRenderer::drawTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
        const Rect* clip = getClipRect();
        // The rectangle is copied because the clip changes again once the view is drawn. A
        // negative size stands for no clip, so it cannot be mistaken for a real one.
        clips.push_back(clip != nullptr ? *clip : Rect(-1, -1, -1, -1));
    }
    std::vector<Rect> clips;
};

}  // namespace

// The window, in design space, narrowed by the clip already in force; after the view, that
// clip again. With clipping off the children are drawn unclipped.
TEST_F(ScrollViewTest, ChildrenAreDrawnClippedToTheWindowWithinTheClipInForce) {
    view->setContentSize(Size(400, 300));
    view->setPosition(100, 50);
    view->setScale(0.5f);  // the window covers (100, 50) to (300, 200) on screen
    // The picture sits at the container's origin and so reaches into the window. One outside would
    // be skipped and leave no clip to record.
    view->addChild(Sprite::create("tick.png"));
    const Rect outer(0, 0, 250, 640);
    ClipRecorder r;
    DrawState root;
    root.renderer = &r;
    r.setClipRect(&outer);
    scene->visit(root);
    ASSERT_EQ(r.clips.size(), 1u);
    // The window spans x 100 to 300 and the outer clip ends at 250, leaving a width of 150; its
    // height, 50 to 200, lies wholly inside.
    EXPECT_EQ(r.clips[0], Rect(100, 50, 150, 150));
    ASSERT_NE(r.getClipRect(), nullptr);
    EXPECT_EQ(*r.getClipRect(), outer);

    r.clips.clear();
    // The outer clip has to go as well, or the draw would still record that one instead of none.
    r.setClipRect(nullptr);
    view->setClippingEnabled(false);
    scene->visit(root);
    ASSERT_EQ(r.clips.size(), 1u);
    EXPECT_EQ(r.clips[0], Rect(-1, -1, -1, -1));
}
