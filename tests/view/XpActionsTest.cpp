/*
 * Tests the actions on a bare node: each case starts an action by hand and calls update() with
 * chosen shares of its run, so no clock or scheduler takes part. The fixture makes a fresh node
 * for each test, then drops it and resets the shared director, so that no state leaks into the
 * next test.
 */
#include <gtest/gtest.h>

#include "engine/backend/headless/NullRenderer.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "view/XpActions.h"

namespace {

class XpActionsTest : public ::testing::Test {
protected:
    void SetUp() override { node = mf::RefPtr<mf::Node>(mf::Node::create()); }
    void TearDown() override {
        node.reset();
        mf::Director::getInstance()->reset();
    }
    mf::RefPtr<mf::Node> node;
};

TEST_F(XpActionsTest, MoveToOverNoDistanceStillHops) {
    node->setPosition(10, 20);
    mf::RefPtr<XpMoveTo> a(XpMoveTo::create(1.0f, mf::Vec2(10, 20)));
    a->startWithTarget(node.get());
    const struct {
        float t;
        float y;
    } cases[] = {{0.5f, 27.5f}, {0.6f, 26.0f}, {1.0f, 20.0f}, {0.0f, 20.0f}};
    for (const auto& c : cases) {
        a->update(c.t);
        EXPECT_NEAR(node->getPositionY(), c.y, 1e-4) << "t=" << c.t;
        EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    }
}

TEST_F(XpActionsTest, MoveToKeepsMovesMadeByOthers) {
    node->setPosition(0, 0);
    mf::RefPtr<XpMoveTo> a(XpMoveTo::create(1.0f, mf::Vec2(100, 0)));
    a->startWithTarget(node.get());
    a->update(0.5f);
    node->setPosition(node->getPosition() + mf::Vec2(0, 40));  // another action's push
    a->update(1.0f);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 40, 1e-4);
}

TEST_F(XpActionsTest, MoveByReverseNegatesTheDelta) {
    mf::RefPtr<XpMoveBy> a(XpMoveBy::create(0.7f, mf::Vec3(10, -4, 0)));
    mf::RefPtr<XpMoveBy> r(a->reverse());
    EXPECT_EQ(r->getDelta(), mf::Vec3(-10, 4, 0));
    EXPECT_FLOAT_EQ(r->getDuration(), 0.7f);
    mf::RefPtr<XpMoveTo> to(XpMoveTo::create(1, mf::Vec2(1, 1)));
    EXPECT_EQ(to->reverse(), nullptr);
}

TEST_F(XpActionsTest, FadeInOutMoveScaleOpacityCurve) {
    node->setPosition(0, 0);
    node->setScale(1);
    mf::RefPtr<LwFadeInOutMoveScale> a(LwFadeInOutMoveScale::create(2.5f, mf::Vec2(0, 200), 2.0f));
    a->startWithTarget(node.get());
    const struct {
        float t;
        int opacity;
    } cases[] = {{0.0f, 0}, {0.1f, 102}, {0.25f, 255}, {0.5f, 255}, {0.875f, 127}, {1.0f, 0}};
    for (const auto& c : cases) {
        a->update(c.t);
        EXPECT_EQ(node->getOpacity(), c.opacity) << "t=" << c.t;
    }
    // Going back to the middle after the end must give half of the move and half of the growth
    // from 1 to 2.
    a->update(0.5f);
    EXPECT_NEAR(node->getPositionY(), 100, 1e-4);
    EXPECT_NEAR(node->getScale(), 1.5f, 1e-5);
}

}  // namespace
