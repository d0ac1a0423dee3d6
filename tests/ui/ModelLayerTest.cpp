/*
 * Drives a modal layer with simulated taps and checks which of them close it, which reach the
 * dialog's own widgets and which are kept from a button underneath. The touch tests build the
 * scene, run at least one frame, tap, and then read the counters raised by the callbacks, along
 * with the clicks and log lines the fixture collects. Tap positions follow from the dialog's
 * place: 200 x 100 centred at (568, 320) covers x 468 to 668 and y 270 to 370.
 */
#include "ui/ModelLayer.h"

#include "engine/actions/Actions.h"
#include "engine/ui/Button.h"
#include "tests/ui/UiFixture.h"

namespace {

using mf::Vec2;

class ModelLayerTest : public mf::test::UiFixture {
protected:
    // A layer in the scene holding a 200 x 100 dialog centred at (568, 320).
    ModelLayer* open() {
        layer = ModelLayer::create();
        dialog = mf::Node::create();
        dialog->setContentSize(mf::Size(200, 100));
        dialog->setAnchorPoint(Vec2(0.5f, 0.5f));
        layer->addModelNode(dialog, Vec2(568, 320));
        layer->setExitCallback([this] { ++exits; });
        scene()->addChild(layer, 10);
        return layer;
    }
    // A button under the layer covering the whole screen: it must never get a touch.
    void putButtonBelow() {
        below = mf::ui::Button::create();
        below->setContentSize(mf::Size(1136, 640));
        below->setAnchorPoint(Vec2(0, 0));
        // Counts begin, move and end events alike, so a single tap that gets through can add more
        // than one.
        below->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType) { ++belowTouches; });
        // Order 0 against the layer's 10 keeps the button underneath, whichever of the two is
        // added first.
        scene()->addChild(below, 0);
    }

    ModelLayer* layer = nullptr;
    mf::Node* dialog = nullptr;
    mf::ui::Button* below = nullptr;
    int exits = 0;
    int belowTouches = 0;
};

TEST_F(ModelLayerTest, TheRectangleFollowsScaleAnchorAndPositionButNotRotation) {
    struct Case {
        mf::Size size;
        Vec2 scale, anchor, position;
        float rotation;
        mf::Rect expected;
    };
    // The origin is the position less anchor times scaled size. In the first case 200 x 100 at
    // half scale is 100 x 50, so the origin is (100 - 50, 100 - 25) = (50, 75). The last case is
    // turned by 45 degrees and still expects the upright rectangle.
    const Case cases[] = {
        {{200, 100}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, 0, {50, 75, 100, 50}},
        {{200, 100}, {2, 1}, {0, 0}, {10, 20}, 0, {10, 20, 400, 100}},
        {{80, 40}, {1, 1}, {1, 1}, {100, 100}, 0, {20, 60, 80, 40}},
        {{200, 100}, {1, 1}, {0.5f, 0.5f}, {100, 100}, 45, {0, 50, 200, 100}},
    };
    for (const Case& c : cases) {
        auto* l = ModelLayer::create();
        auto* n = mf::Node::create();
        n->setContentSize(c.size);
        n->setScale(c.scale.x, c.scale.y);
        n->setAnchorPoint(c.anchor);
        n->setRotation(c.rotation);
        l->addModelNode(n, c.position);
        const mf::Rect r = l->getModelRect();
        EXPECT_FLOAT_EQ(r.origin.x, c.expected.origin.x);
        EXPECT_FLOAT_EQ(r.origin.y, c.expected.origin.y);
        EXPECT_FLOAT_EQ(r.size.width, c.expected.size.width);
        EXPECT_FLOAT_EQ(r.size.height, c.expected.size.height);
    }
    // With no dialog added the rectangle has no size.
    const mf::Rect none = ModelLayer::create()->getModelRect();
    EXPECT_EQ(none.size.width, 0);
    EXPECT_EQ(none.size.height, 0);
}

TEST_F(ModelLayerTest, AnInsideTapNeitherClosesNorSoundsAndTheDialogsWidgetsKeepTheirTaps) {
    putButtonBelow();
    open();
    int dialogTaps = 0;
    auto* ok = mf::ui::Button::create();
    ok->setContentSize(mf::Size(60, 40));
    // The dialog's lower left corner is at (468, 270), which puts the button's centre at (618,
    // 320), the second tap below. The first tap, at x 500, is inside the dialog but left of the
    // button.
    ok->setPosition(150, 50);  // right half of the dialog
    ok->addClickEventListener([&](mf::Ref*) { ++dialogTaps; });
    dialog->addChild(ok);
    frames(1);

    tap(Vec2(500, 320));  // inside the dialog, on no widget
    tap(Vec2(618, 320));  // on the dialog's button
    frames(1);
    EXPECT_EQ(dialogTaps, 1);
    EXPECT_EQ(layer->getParent(), scene());
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(belowTouches, 0);
    EXPECT_EQ(exits, 0);
    // Two taps but one pair of lines: the tap on the button was taken by the button and never
    // reached the layer.
    EXPECT_EQ(
        linesStartingWith("ModelLayer::"),
        (std::vector<std::string>{"ModelLayer::onTouchesBegan", "ModelLayer::onTouchesEnded"}));
}

TEST_F(ModelLayerTest, AnOutsideTapRemovesTheLayerOnceWithOneClickAndOneExitCallback) {
    putButtonBelow();
    mf::RefPtr<ModelLayer> keep(open());  // to look at it once removed
    frames(1);
    // The phases are sent one by one to get a move in between. The small drag from x 10 to 12
    // stays outside the dialog and still counts as an outside tap.
    mf::Director::getInstance()->getEventDispatcher()->touchBegan(1, Vec2(10, 10));
    mf::Director::getInstance()->getEventDispatcher()->touchMoved(1, Vec2(12, 10));
    mf::Director::getInstance()->getEventDispatcher()->touchEnded(1, Vec2(12, 10));
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(belowTouches, 0);
    EXPECT_EQ(linesStartingWith("ModelLayer::"),
              (std::vector<std::string>{"ModelLayer::onTouchesBegan", "ModelLayer::onTouchesMoved",
                                        "ModelLayer::onTouchesEnded", "ModelLayer::onExit",
                                        "ModelLayer::onExit _exitCallback is not null"}));
    frames(2);
    tap(Vec2(10, 10));  // the layer is gone: the button below takes this one
    EXPECT_EQ(exits, 1);
    EXPECT_GT(belowTouches, 0);
}

TEST_F(ModelLayerTest, AnOutsideTapBeforeTheDialogHasDroppedInClosesNothing) {
    putButtonBelow();
    mf::RefPtr<ModelLayer> keep(open());  // to look at it once removed
    dialog->setPosition(568, 960);
    // At 60 frames a second the drop lasts 72 frames.
    dialog->runAction(mf::EaseBounceOut::create(mf::MoveTo::create(1.2f, Vec2(568, 320))));
    frames(9);  // 0.15 s: the second tap of a double tap on the button that opened it
    tap(Vec2(10, 10));
    EXPECT_EQ(layer->getParent(), scene());
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(clicks(), 0);

    // A press made while it drops in and released once it is down closes nothing either.
    mf::Director::getInstance()->getEventDispatcher()->touchBegan(1, Vec2(10, 10));
    // With the 9 frames above this makes 79, past the 72 of the drop, so the release comes when
    // the dialog is at rest. What counts is therefore where the dialog was when the press began.
    frames(70);
    mf::Director::getInstance()->getEventDispatcher()->touchEnded(1, Vec2(10, 10));
    EXPECT_EQ(layer->getParent(), scene());
    EXPECT_EQ(exits, 0);

    tap(Vec2(10, 10));  // a fresh tap once it has appeared
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(belowTouches, 0);
}

TEST_F(ModelLayerTest, WithRemovalOffAnOutsideTapHidesTheLayerWhichStillSwallowsTouches) {
    putButtonBelow();
    // With removal off the layer stays in the scene, so its exit callback has no occasion to run.
    open()->enableModelRemove(false);
    frames(1);
    tap(Vec2(10, 10));
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(layer->getParent(), scene());
    EXPECT_EQ(clicks(), 1);
    tap(Vec2(1100, 600));  // hidden, still taking every touch; step 4 again
    tap(Vec2(568, 320));   // where the dialog lies: no sound
    frames(1);
    EXPECT_EQ(belowTouches, 0);
    // Still the one click of the tap that hid the layer: an outside tap on a layer already hidden
    // makes no sound.
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(exits, 0);
}

TEST_F(ModelLayerTest, ADialogButtonRemovingItsLayerRunsTheExitCallbackOnce) {
    open();
    auto* close = mf::ui::Button::create();
    close->setContentSize(mf::Size(40, 40));
    close->setPosition(100, 50);
    // The button being clicked is a descendant of the layer it removes. Retaining and
    // autoreleasing the layer first puts off its release, so the layer, the button and this
    // running callback are not destroyed in the middle of the click.
    close->addClickEventListener([this](mf::Ref*) {
        layer->retain();
        layer->autorelease();
        layer->removeFromParent();
    });
    dialog->addChild(close);
    frames(1);
    // The dialog's centre, which is also the button's: 468 + 100 and 270 + 50.
    tap(Vec2(568, 320));
    frames(2);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(clicks(), 0);
}

TEST_F(ModelLayerTest, WithoutADialogEveryTouchIsSwallowedAndNothingElseHappens) {
    putButtonBelow();
    // Built without open(), so there is no dialog and hence no outside to tap: the touch is
    // swallowed without a click or a removal.
    layer = ModelLayer::create();
    layer->enableBk(false);
    scene()->addChild(layer);
    frames(1);
    tap(Vec2(300, 300));
    EXPECT_EQ(belowTouches, 0);
    EXPECT_EQ(layer->getParent(), scene());
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(clicks(), 0);
}

TEST_F(ModelLayerTest, ALayerKeptAcrossADirectorResetStillSwallowsInTheNextScene) {
    mf::RefPtr<ModelLayer> kept(open());
    frames(1);
    // The layer leaves without cleanup and stays alive through kept. Since the reset then drops
    // its touch listener, it can swallow in the next scene only if entering that scene registers
    // the listener again.
    kept->removeFromParentAndCleanup(false);
    mf::Director::getInstance()->reset();  // drops every listener
    mf::RefPtr<mf::Scene> next(mf::Scene::create());
    mf::Director::getInstance()->runWithScene(next.get());
    int belowTaps = 0;
    auto* b = mf::ui::Button::create();
    b->setContentSize(mf::Size(1136, 640));
    b->setAnchorPoint(Vec2(0, 0));
    b->addClickEventListener([&](mf::Ref*) { ++belowTaps; });
    next->addChild(b);
    next->addChild(kept.get(), 10);
    frames(1);
    tap(Vec2(10, 10));
    EXPECT_EQ(belowTaps, 0);
    EXPECT_EQ(kept->getParent(), nullptr) << "the outside tap still closes it";
    mf::Director::getInstance()->reset();
}

}  // namespace
