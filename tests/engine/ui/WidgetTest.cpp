/*
 * Drives buttons, check boxes, image views and text labels with simulated touches and checks the
 * events, highlight, state and size that result. A test adds its widgets to the running scene,
 * feeds touches to the dispatcher through the fixture's helpers, and compares what the listeners
 * recorded. Listeners write into local variables captured by reference, so a widget must get no
 * touch once those locals are gone. Positions depend on the picture sizes: 100 x 40 for the
 * button, 30 x 30 for the box and the tick, 200 x 100 for the background.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTestFixture.h"

using namespace mf;
using mf::ui::TouchEventType;

namespace {

using Events = std::vector<TouchEventType>;

// A 100 x 40 button centred at `at`, recording its events.
ui::Button* makeButton(Node* parent, Vec2 at, Events& events) {
    auto* b = ui::Button::create("btn.png", "btn_p.png");
    b->setPosition(at);
    // The listener keeps a reference to `events`, so the vector must outlive the last touch this
    // button can get.
    b->addTouchEventListener([&events](Ref*, TouchEventType t) { events.push_back(t); });
    parent->addChild(b);
    return b;
}

}  // namespace

using ButtonTest = UiTest;

TEST_F(ButtonTest, ReportsTheTouchPhasesByWhereTheFingerIsReleased) {
    const Vec2 centre(300, 200);
    struct Case {
        const char* name;
        Vec2 pressAt;
        std::vector<Vec2> moves;
        Vec2 releaseAt;
        Events expected;
        int clicks;
    };
    // The button spans x 250 to 350 and y 180 to 220, so an offset of 30 is still inside, 200 is
    // outside and 51 is one unit past the right edge. A move is reported as MOVED on or off the
    // button; the place of release alone decides between ENDED with a click and CANCELED without
    // one.
    const std::vector<Case> cases = {
        {"tap inside", centre, {}, centre, {TouchEventType::BEGAN, TouchEventType::ENDED}, 1},
        {"slide within",
         centre,
         {centre + Vec2(20, 5)},
         centre + Vec2(30, 0),
         {TouchEventType::BEGAN, TouchEventType::MOVED, TouchEventType::ENDED},
         1},
        {"slide out and let go outside",
         centre,
         {centre + Vec2(200, 0)},
         centre + Vec2(200, 0),
         {TouchEventType::BEGAN, TouchEventType::MOVED, TouchEventType::CANCELED},
         0},
        {"slide out and back in",
         centre,
         {centre + Vec2(200, 0), centre},
         centre,
         {TouchEventType::BEGAN, TouchEventType::MOVED, TouchEventType::MOVED,
          TouchEventType::ENDED},
         1},
        {"press beside the button", centre + Vec2(51, 0), {}, centre, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Events events;
        int clicks = 0;
        ui::Button* b = makeButton(scene, centre, events);
        b->addClickEventListener([&clicks](Ref*) { ++clicks; });
        press(c.pressAt);
        for (const Vec2& m : c.moves) {
            move(m);
        }
        // In "slide within" the finger lifts at a point it was never moved to, yet one MOVED is
        // expected: the release adds none of its own.
        release(c.releaseAt);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_FALSE(b->isHighlighted());
        // The listeners refer to this round's locals, and the next button goes to the same spot,
        // so the old one has to leave first.
        b->removeFromParent();
    }
}

TEST_F(ButtonTest, ShowsThePressedLookOnlyWhileTheFingerIsOnIt) {
    Events events;
    ui::Button* b = makeButton(scene, Vec2(300, 200), events);
    EXPECT_EQ(b->getContentSize(), Size(100, 40));  // the normal picture's size
    press(Vec2(300, 200));
    EXPECT_TRUE(b->isHighlighted());
    // The finger is now 150 units past the right edge. The button still follows this touch, which
    // is why moving back lights it again without a new press.
    move(Vec2(500, 200));
    EXPECT_FALSE(b->isHighlighted());
    move(Vec2(310, 205));
    EXPECT_TRUE(b->isHighlighted());
    release(Vec2(310, 205));
    EXPECT_FALSE(b->isHighlighted());
}

TEST_F(ButtonTest, TheFrontWidgetSwallowsUnlessToldNotTo) {
    Events back, front;
    makeButton(scene, Vec2(300, 200), back);
    ui::Button* f = makeButton(scene, Vec2(320, 200), front);  // added later: drawn on top
    // The back button covers x 250 to 350 and the front one 270 to 370, so x 310 lies on both.
    tap(Vec2(310, 200));
    EXPECT_EQ(front, (Events{TouchEventType::BEGAN, TouchEventType::ENDED}));
    EXPECT_TRUE(back.empty());

    front.clear();
    // Without swallowing, the front button still gets its own events, and the same touch goes on
    // to the one behind.
    f->setSwallowTouches(false);
    tap(Vec2(310, 200));
    EXPECT_EQ(front, (Events{TouchEventType::BEGAN, TouchEventType::ENDED}));
    EXPECT_EQ(back, (Events{TouchEventType::BEGAN, TouchEventType::ENDED}));

    // A touch outside the front button reaches the back one alone.
    front.clear();
    back.clear();
    // x 255 is left of the front button's edge at 270 but inside the back one.
    tap(Vec2(255, 200));
    EXPECT_TRUE(front.empty());
    EXPECT_EQ(back.size(), 2u);
}

TEST_F(ButtonTest, TakesNoTouchWhenHiddenDisabledOrSwitchedOff) {
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so a plain function pointer can hold them; the
        // grandparent is reached through the parent.
        void (*setUp)(Node* parent, ui::Button* b);
        bool touched;
    };
    const std::vector<Case> cases = {
        {"plain", [](Node*, ui::Button*) {}, true},
        {"hidden parent", [](Node* p, ui::Button*) { p->setVisible(false); }, false},
        {"hidden grandparent", [](Node* p, ui::Button*) { p->getParent()->setVisible(false); },
         false},
        {"hidden itself", [](Node*, ui::Button* b) { b->setVisible(false); }, false},
        {"disabled", [](Node*, ui::Button* b) { b->setEnabled(false); }, false},
        {"touches off", [](Node*, ui::Button* b) { b->setTouchEnabled(false); }, false},
        {"touches off and on again",
         [](Node*, ui::Button* b) {
             b->setTouchEnabled(false);
             b->setTouchEnabled(true);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* grand = Node::create();
        Node* parent = Node::create();
        grand->addChild(parent);
        scene->addChild(grand);
        Events events;
        ui::Button* b = makeButton(parent, Vec2(300, 200), events);
        c.setUp(parent, b);
        tap(Vec2(300, 200));
        EXPECT_EQ(!events.empty(), c.touched);
        // Takes the whole branch out before `events` ends, so no button of this round is left
        // under the next tap.
        grand->removeFromParent();
    }
}

// The widget has to survive its own callback: removing the dialog drops the last reference while
// ENDED is still being delivered. After the tap, `b` and `dialog` must not be used again.
TEST_F(ButtonTest, AHandlerMayRemoveTheButtonWhileItIsBeingReleased) {
    Node* dialog = Node::create();
    scene->addChild(dialog);
    auto* b = ui::Button::create("btn.png");
    b->setPosition(300, 200);
    dialog->addChild(b);
    int ended = 0;
    b->addTouchEventListener([&](Ref*, TouchEventType t) {
        if (t == TouchEventType::ENDED) {
            ++ended;
            dialog->removeFromParent();  // the last reference to the button goes here
        }
    });
    frames();  // the creations leave the release pool
    tap(Vec2(300, 200));
    // Runs a frame after the removal, so that anything still holding on to the dead button would
    // show up here.
    frames();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ButtonTest, AMissingPictureIsLoggedByNameAndTheButtonStillWorks) {
    auto* b = ui::Button::create("no/such_button.png");
    b->setPosition(300, 200);
    scene->addChild(b);
    EXPECT_GE(countLogs("no/such_button.png"), 1u);
    int ended = 0;
    b->addTouchEventListener([&](Ref*, TouchEventType t) { ended += t == TouchEventType::ENDED; });
    const Size s = b->getContentSize();
    // Aims at the middle of whatever size the button has without its picture, converted from its
    // own coordinates to the world's.
    tap(b->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
    // The fallback size is left open: an empty button cannot be hit and must report nothing, any
    // other must report one ENDED.
    EXPECT_EQ(ended, s.width > 0 && s.height > 0 ? 1 : 0);
    frames();
}

TEST_F(ButtonTest, TitleKeepsItsTextAcrossFontChanges) {
    auto* b = ui::Button::create("btn.png");
    scene->addChild(b);
    // The text goes in first, so the font size and colour changes that follow have something to
    // lose.
    b->setTitleText("PLAY");
    b->setTitleFontSize(28);
    b->setTitleColor(Color3B{184, 187, 218});
    ASSERT_NE(b->getTitleRenderer(), nullptr);
    EXPECT_EQ(b->getTitleRenderer()->getString(), "PLAY");
    EXPECT_EQ(b->getTitleText(), "PLAY");
    frames();
}

using CheckBoxTest = UiTest;

TEST_F(CheckBoxTest, ATapFlipsTheStateAndSetSelectedSaysNothing) {
    auto* c = ui::CheckBox::create("box.png", "tick.png");
    c->setPosition(100, 100);
    scene->addChild(c);
    EXPECT_EQ(c->getContentSize(), Size(30, 30));
    std::vector<ui::CheckBoxEventType> events;
    c->addEventListener([&](Ref* sender, ui::CheckBoxEventType t) {
        EXPECT_EQ(sender, c);
        events.push_back(t);
    });

    tap(Vec2(100, 100));
    EXPECT_TRUE(c->isSelected());
    // Still inside the box, which covers 85 to 115 both ways.
    tap(Vec2(105, 95));
    EXPECT_FALSE(c->isSelected());
    EXPECT_EQ(events, (std::vector<ui::CheckBoxEventType>{ui::CheckBoxEventType::SELECTED,
                                                          ui::CheckBoxEventType::UNSELECTED}));

    events.clear();
    // The box is unselected here, so all three calls really change the state, and none may reach
    // the listener.
    c->setSelected(true);
    c->setSelected(false);
    c->setSelected(true);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(c->isSelected());

    // Let go outside: no change.
    press(Vec2(100, 100));
    // The box was left selected above, so a wrongly accepted tap would show as unselected.
    release(Vec2(300, 300));
    EXPECT_TRUE(c->isSelected());
    EXPECT_TRUE(events.empty());
}

TEST_F(CheckBoxTest, AHandlerMayUndoTheChange) {
    auto* c = ui::CheckBox::create("box.png", "tick.png");
    c->setPosition(100, 100);
    scene->addChild(c);
    c->addEventListener([c](Ref*, ui::CheckBoxEventType t) {
        if (t == ui::CheckBoxEventType::SELECTED) {
            // Calling this from inside the handler does not call the handler again, since
            // setSelected sends no event.
            c->setSelected(false);  // refused, as with no tool left
        }
    });
    tap(Vec2(100, 100));
    EXPECT_FALSE(c->isSelected());
    // The refusal left the box unselected, so this tap selects it anew and is refused in the same
    // way.
    tap(Vec2(100, 100));
    EXPECT_FALSE(c->isSelected());
}

using ImageViewTest = UiTest;

TEST_F(ImageViewTest, TakesTouchesOnlyWhenEnabledAndFollowsItsPicture) {
    auto* v = ui::ImageView::create("tick.png");
    v->setPosition(100, 100);
    scene->addChild(v);
    EXPECT_EQ(v->getContentSize(), Size(30, 30));
    Events events;
    v->addTouchEventListener([&](Ref*, TouchEventType t) { events.push_back(t); });
    // Unlike a button, an image view takes no touches until they are switched on.
    tap(Vec2(100, 100));
    EXPECT_TRUE(events.empty());
    v->setTouchEnabled(true);
    tap(Vec2(100, 100));
    EXPECT_EQ(events, (Events{TouchEventType::BEGAN, TouchEventType::ENDED}));

    v->loadTexture("bk.png");
    EXPECT_EQ(v->getContentSize(), Size(200, 100));
    events.clear();
    // The view now covers x 0 to 200 and y 50 to 150; the old picture ended at 115 both ways.
    tap(Vec2(190, 140));  // inside the larger picture only
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(ImageViewTest, WidgetsCascadeOpacityAndColour) {
    auto* outer = ui::ImageView::create("bk.png");
    auto* inner = ui::ImageView::create("tick.png");
    outer->addChild(inner);
    scene->addChild(outer);
    outer->setOpacity(128);
    inner->setOpacity(128);
    outer->setColor(Color3B{255, 0, 128});
    // The two opacities multiply: 128 * 128 / 255 is 64 in whole numbers.
    EXPECT_EQ(inner->getDisplayedOpacity(), 128 * 128 / 255);
    // The inner view has no colour set, so it shows the outer one's unchanged.
    EXPECT_EQ(inner->getDisplayedColor(), (Color3B{255, 0, 128}));
}

using TextTest = UiTest;

TEST_F(TextTest, SizeFollowsTheTextAndStyleSurvivesAFontSizeChange) {
    auto* t = ui::Text::create("12", "", 20);
    scene->addChild(t);
    EXPECT_EQ(t->getString(), "12");
    const float narrow = t->getContentSize().width;
    t->setString("12345678");
    EXPECT_EQ(t->getVirtualRenderer()->getString(), "12345678");
    // Compared with the shorter text rather than a fixed number, because the exact width depends
    // on the font.
    EXPECT_GT(t->getContentSize().width, narrow);
    // Outline and colour are set before the font size, as the point is that they outlast that
    // change.
    t->enableOutline(Color4B{77, 77, 77, 255}, 2);
    t->setTextColor(Color4B{1, 2, 3, 255});
    t->setFontSize(30);
    EXPECT_EQ(t->getVirtualRenderer()->getString(), "12345678");
    EXPECT_EQ(t->getTextColor(), (Color4B{1, 2, 3, 255}));
    frames();
}

TEST_F(ButtonTest, AButtonTakenOutMidTouchWorksWhenItComesBack) {
    Events events;
    ui::Button* b = makeButton(scene, Vec2(300, 200), events);
    // The scene's reference goes with the removal below; this one keeps the button alive until it
    // is added again.
    b->retain();
    press(Vec2(300, 200));
    b->removeFromParentAndCleanup(false);
    // The touch ends while the button is outside the scene, so the button may still carry traces
    // of it when it returns.
    release(Vec2(300, 200));
    scene->addChild(b);
    // Balances the retain above, now that the scene holds the button again.
    b->release();
    // What the broken-off touch reported is left open; the fresh tap is what counts.
    events.clear();
    tap(Vec2(300, 200));
    EXPECT_EQ(events, (Events{TouchEventType::BEGAN, TouchEventType::ENDED}));
    EXPECT_FALSE(b->isHighlighted());
}
