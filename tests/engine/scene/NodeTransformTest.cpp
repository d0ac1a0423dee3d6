// Where a node's points land in its parent and on the screen, and back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/scene/Node.h"
#include "tests/support/EngineFixture.h"

namespace mf {
namespace {

class NodeTransformTest : public test::EngineFixture {};

// Compares each axis on its own with a margin of 0.001, since turned points come out with rounding
// errors.
void expectNear(const Vec2& got, const Vec2& want, const char* name) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << name;
    EXPECT_NEAR(got.y, want.y, 1e-3) << name;
}

TEST_F(NodeTransformTest, NodePointsInWorldSpace) {
    // A node of 100 × 50; each case sets it up and follows one of its points to the screen.
    const struct {
        const char* name;
        // Runs once both nodes are in the scene, so the setters act on a node that is already
        // attached.
        std::function<void(Node* parent, Node* n)> setUp;
        Vec2 local;
        Vec2 world;
    } cases[] = {
        {"position only", [](Node*, Node* n) { n->setPosition(200, 100); }, {0, 0}, {200, 100}},
        {"anchor in the middle",
         [](Node*, Node* n) {
             // The local origin lies 50 left of and 25 below the anchor, and the anchor sits on
             // the position: 200 - 50, 100 - 25.
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(200, 100);
         },
         {0, 0},
         {150, 75}},
        {"scale about the anchor",
         [](Node*, Node* n) {
             // The same corner is now twice as far from the anchor, 100 and 50, while the anchor
             // stays at (200, 100).
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(200, 100);
             n->setScale(2);
         },
         {0, 0},
         {100, 50}},
        {"scale per axis", [](Node*, Node* n) { n->setScale(2, 3); }, {10, 10}, {20, 30}},
        {"rotation is clockwise on screen",
         [](Node*, Node* n) { n->setRotation(90); },
         {10, 0},
         {0, -10}},
        {"rotation about the anchor",
         [](Node*, Node* n) {
             // The far corner is (50, 25) from the anchor; half a turn makes that (-50, -25),
             // which gives (150, 75).
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(200, 100);
             n->setRotation(180);
         },
         {100, 50},
         {150, 75}},
        {"parent's transform applies after the node's",
         [](Node* parent, Node* n) {
             // The node first takes 1 to 11, then the parent makes it 11 × 2 + 100 = 122. In the
             // other order it would be 1 × 2 + 100 + 10 = 112.
             parent->setPosition(100, 100);
             parent->setScale(2);
             n->setPosition(10, 10);
         },
         {1, 1},
         {122, 122}},
        {"a turn about y narrows by the cosine",
         [](Node*, Node* n) { n->setRotation3D(Vec3(0, 60, 0)); },
         {100, 50},
         {50, 50}},
        {"a turn about x flattens by the cosine",
         [](Node*, Node* n) { n->setRotation3D(Vec3(60, 0, 0)); },
         {100, 50},
         {100, 25}},
    };
    // In the two cases with a turn in depth, cos 60° = 0.5 halves one side and leaves the other
    // alone, so there is no perspective in these points.
    for (const auto& c : cases) {
        Node* parent = Node::create();
        Node* n = Node::create();
        n->setContentSize(Size(100, 50));
        parent->addChild(n);
        scene()->addChild(parent);
        c.setUp(parent, n);
        expectNear(n->convertToWorldSpace(c.local), c.world, c.name);
        parent->removeFromParent();
    }
}

TEST_F(NodeTransformTest, NodeSpaceUndoesWorldSpace) {
    Node* parent = Node::create();
    parent->setPosition(300, 200);
    parent->setRotation(-35);
    parent->setScale(1.25f);
    Node* n = Node::create();
    n->setContentSize(Size(80, 120));
    n->setAnchorPoint(Vec2(0.3f, 0.7f));
    n->setPosition(40, -20);
    n->setRotation(30);
    // With a turn and unequal scales, the inverse has to undo the steps in reverse order to get
    // the points back.
    n->setScale(1.5f, 0.5f);
    parent->addChild(n);
    scene()->addChild(parent);
    for (Vec2 p : {Vec2(0, 0), Vec2(80, 120), Vec2(-13.5f, 47)}) {
        expectNear(n->convertToNodeSpace(n->convertToWorldSpace(p)), p, "round trip");
        expectNear(n->convertToNodeSpaceAR(n->convertToWorldSpaceAR(p)), p, "round trip AR");
    }
    // The anchor-relative forms are measured from the anchor point.
    expectNear(n->convertToWorldSpaceAR(Vec2(0, 0)), parent->convertToWorldSpace(Vec2(40, -20)),
               "anchor lands on the position");
}

TEST_F(NodeTransformTest, BoundingBoxInTheParent) {
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(200, 100);
    EXPECT_EQ(n->getBoundingBox(), Rect(150, 75, 100, 50));
    n->setRotation(90);
    const Rect turned = n->getBoundingBox();
    // The quarter turn swaps the sides about the unmoved centre at x = 200, so the left edge is
    // 200 - 50 / 2 = 175.
    EXPECT_NEAR(turned.size.width, 50, 1e-3);
    EXPECT_NEAR(turned.size.height, 100, 1e-3);
    EXPECT_NEAR(turned.origin.x, 175, 1e-3);
    n->setRotation3D(Vec3(0, 90, 0));  // edge-on: no width left
    EXPECT_NEAR(n->getBoundingBox().size.width, 0, 1e-3);
    // A height of 50 again shows that the three angles replaced the earlier turn of 90 degrees.
    EXPECT_NEAR(n->getBoundingBox().size.height, 50, 1e-3);
    n->setRotation3D(Vec3(0, 45, 0));
    EXPECT_NEAR(n->getBoundingBox().size.width, 100 * std::cos(45 * kDegToRad), 1e-3);
}

TEST_F(NodeTransformTest, DrawingOrderByZThenArrival) {
    Node* parent = Node::create();
    scene()->addChild(parent);
    Node* late = Node::create();
    Node* early = Node::create();
    Node* back = Node::create();
    parent->addChild(early, 1);
    parent->addChild(late, 1);
    parent->addChild(back, -1);
    parent->sortAllChildren();
    // Arrival means the order of addChild, not of creation: `late` was created first but added
    // second.
    EXPECT_EQ(parent->getChildren(), std::vector<Node*>({back, early, late}));
    parent->reorderChild(early, 1);  // a reorder counts as a new arrival
    parent->sortAllChildren();
    EXPECT_EQ(parent->getChildren(), std::vector<Node*>({back, late, early}));
}

}  // namespace
}  // namespace mf
