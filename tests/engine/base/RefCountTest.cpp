// Ownership: the release pool, parents keeping children, and what removal and destruction do
// to a node's actions, timers and listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"
#include "tests/support/EngineFixture.h"

namespace mf {
namespace {

class RefCountTest : public test::EngineFixture {};

TEST_F(RefCountTest, CreatedObjectsLiveUntilThePoolIsDrained) {
    Node* n = Node::create();
    EXPECT_EQ(n->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::current().contains(n));
    EXPECT_EQ(liveSinceStart(), 1);
    Node* kept = Node::create();
    kept->retain();
    frames(1);  // the frame drains the pool
    EXPECT_EQ(liveSinceStart(), 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(liveSinceStart(), 0);
}

TEST_F(RefCountTest, ParentsKeepTheirChildren) {
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    frames(1);
    EXPECT_EQ(child->getReferenceCount(), 1u);
    EXPECT_EQ(liveSinceStart(), 3);
    parent.reset();  // the whole tree goes with its root
    EXPECT_EQ(liveSinceStart(), 0);
}

// A child that is not there, has a parent already or would make the tree a loop is refused
// with a line naming it; the tree stays as it was.
TEST_F(RefCountTest, ChildrenThatCannotBeAddedAreRefusedAndLogged) {
    std::vector<std::string> lines;
    const int sink = addLogSink([&](const std::string& l) { lines.push_back(l); });
    RefPtr<Node> root(Node::create());
    Node* a = Node::create();
    a->setName("a");
    Node* b = Node::create();
    b->setName("b");
    root->addChild(a);
    a->addChild(b);
    lines.clear();
    struct Case {
        Node* parent;
        Node* child;
        const char* logged;  // a part of the line, or nullptr for none
    };
    const Case cases[] = {
        {a, nullptr, "creation failed"},
        {root.get(), b, "b already has a parent"},
        {b, root.get(), "Node cannot be added inside itself"},  // named by its kind
        {b, b, "already has a parent"},
        {a, b, nullptr},  // already its child: nothing to do
    };
    for (const Case& c : cases) {
        lines.clear();
        c.parent->addChild(c.child);
        c.parent->addChild(c.child, 3, 7);
        c.parent->addChild(c.child, 3, std::string("renamed"));
        if (c.logged == nullptr) {
            EXPECT_TRUE(lines.empty()) << lines.front();
        } else {
            ASSERT_EQ(lines.size(), 3u) << c.logged;
            EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        }
    }
    removeLogSink(sink);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(a->getChildrenCount(), 1u);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    EXPECT_EQ(b->getName(), "b");
    EXPECT_EQ(b->getTag(), Node::INVALID_TAG);
    EXPECT_EQ(root->getParent(), nullptr);
}

TEST_F(RefCountTest, AMissingSceneKeepsTheRunningOne) {
    std::vector<std::string> lines;
    const int sink = addLogSink([&](const std::string& l) { lines.push_back(l); });
    Director::getInstance()->replaceScene(nullptr);
    frames(1);
    removeLogSink(sink);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no scene"), std::string::npos) << lines[0];
}

TEST_F(RefCountTest, RemovalWithAndWithoutCleanup) {
    RefPtr<Node> n(Node::create());
    scene()->addChild(n.get());
    int fired = 0;
    n->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    n->schedule([&](float) { ++fired; }, 0, "each");
    auto* listener = EventListenerTouchOneByOne::create();
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                          n.get());
    frames(1);

    n->removeFromParentAndCleanup(false);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(n->isScheduled("each"));
    scene()->addChild(n.get());
    frames(1);
    EXPECT_EQ(fired, 2);

    n->removeFromParent();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(n->isScheduled("each"));
    EXPECT_EQ(n->getReferenceCount(), 1u);
    n.reset();  // the listener goes with its node
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->listenerCount(), 0u);
}

TEST_F(RefCountTest, ResetBreaksCyclesThroughActions) {
    // An action that holds its own node keeps both alive until the actions are dropped.
    Node* n = Node::create();
    scene()->addChild(n);
    RefPtr<Node> self(n);
    n->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.1f), CallFunc::create([self] { self->setTag(1); }))));
    self.reset();
    n->removeFromParentAndCleanup(false);
    frames(10);
    EXPECT_GT(liveSinceStart(), 0);
    Director::getInstance()->reset();
    AutoreleasePool::current().clear();
    EXPECT_EQ(liveSinceStart(), 0);
}

TEST_F(RefCountTest, ANodeDestroyedWhileItsActionsRunLeavesNothingBehind) {
    // Stopping an animation gives the sprite its first picture back; a sprite being
    // destroyed must not be given anything.
    RefPtr<Texture> strip =
        Director::getInstance()->getRenderer()->createTexture(20, 10, nullptr, "strip");
    {
        RefPtr<Sprite> sprite(Sprite::createWithTexture(strip.get(), Rect(0, 0, 10, 10)));
        scene()->addChild(sprite.get());
        Animation* animation =
            Animation::create({SpriteFrame::create(strip.get(), Rect(10, 0, 10, 10))}, 1.0f);
        animation->setRestoreOriginalFrame(true);
        sprite->runAction(Animate::create(animation));
        sprite->runAction(Sequence::create(DelayTime::create(5), CallFunc::create([] {})));
        frames(2);
        sprite->removeFromParentAndCleanup(false);
    }
    frames(1);
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(strip->getReferenceCount(), 1u);
}

TEST_F(RefCountTest, CopiesAndReversesAreReleased) {
    {
        RefPtr<Action> a(
            Sequence::create(Spawn::create(MoveBy::create(1, Vec2(1, 1)), FadeIn::create(1)),
                             Repeat::create(EaseBounceOut::create(ScaleBy::create(1, 2)), 2),
                             CallFunc::create([] {}), DelayTime::create(1)));
        RefPtr<Action> copy(a->clone());
        RefPtr<Action> back(a->reverse());
        scene()->runAction(copy.get());
        frames(1);
    }
    frames(400);
    EXPECT_EQ(liveSinceStart(), 0);
}

}  // namespace
}  // namespace mf
