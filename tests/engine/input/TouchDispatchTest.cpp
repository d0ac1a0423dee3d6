// How touches reach the one-by-one listeners: who is asked first, who gets the rest of a
// touch, and what happens when the tree changes during a dispatch; and how keys are handed out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "tests/support/EngineFixture.h"

namespace mf {
namespace {

class TouchDispatchTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Drawn in this order: b (z -1), p, a (z 1), c (z 1, added after a), q (z 2).
        p = add(scene(), "p", 0);
        a = add(p, "a", 1);
        b = add(p, "b", -1);
        c = add(p, "c", 1);
        q = add(scene(), "q", 2);
    }
    Node* add(Node* parent, const std::string& name, int z) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        return n;
    }
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    // A listener on the node that notes every event as "name:kind" and claims when told.
    EventListenerTouchOneByOne* listen(Node* n, bool claim, bool swallow = false) {
        auto* l = EventListenerTouchOneByOne::create();
        const std::string name = n->getName();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, claim](Touch*) {
            events.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*) { events.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*) { events.push_back(name + ":ended"); };
        l->onTouchCancelled = [this, name](Touch*) { events.push_back(name + ":cancelled"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return l;
    }
    void tap(int id = 0) {
        dispatcher()->touchBegan(id, Vec2(10, 10));
        dispatcher()->touchMoved(id, Vec2(12, 10));
        dispatcher()->touchEnded(id, Vec2(12, 10));
    }
    using Events = std::vector<std::string>;
    Node *p = nullptr, *a = nullptr, *b = nullptr, *c = nullptr, *q = nullptr;
    Events events;
};

TEST_F(TouchDispatchTest, FrontMostIsAskedFirst) {
    for (Node* n : {p, a, b, c, q}) {
        listen(n, false);
    }
    tap();
    EXPECT_EQ(events, Events({"q:began", "c:began", "a:began", "p:began", "b:began"}));

    // A new z-order changes the order at once; equal z keeps the order of arrival.
    events.clear();
    a->setLocalZOrder(5);
    q->setLocalZOrder(-3);
    tap();
    EXPECT_EQ(events, Events({"a:began", "c:began", "p:began", "b:began", "q:began"}));
}

TEST_F(TouchDispatchTest, FixedPrioritiesAroundTheSceneGraph) {
    listen(a, false);
    auto fixed = [this](const std::string& name, int priority) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*) {
            events.push_back(name);
            return false;
        };
        dispatcher()->addEventListenerWithFixedPriority(l, priority);
    };
    fixed("after", 5);
    fixed("before", -5);
    fixed("first", -10);
    dispatcher()->touchBegan(0, Vec2());
    EXPECT_EQ(events, Events({"first", "before", "a:began", "after"}));
}

TEST_F(TouchDispatchTest, ClaimingAndSwallowing) {
    const struct {
        const char* name;
        bool cClaims, cSwallows;
        Events expected;
    } cases[] = {
        {"c does not claim: a behind it gets the touch",
         false,
         false,
         {"q:began", "c:began", "a:began", "a:moved", "a:ended"}},
        {"claimed, swallowed: nobody behind is asked, the rest goes to the claimer",
         true,
         true,
         {"q:began", "c:began", "c:moved", "c:ended"}},
        {"claimed, not swallowed: the touch goes on; each claimer gets the rest",
         true,
         false,
         {"q:began", "c:began", "a:began", "c:moved", "a:moved", "c:ended", "a:ended"}},
    };
    for (const auto& k : cases) {
        dispatcher()->removeAllEventListeners();
        events.clear();
        listen(q, false);
        listen(c, k.cClaims, k.cSwallows);
        listen(a, true);  // claims whatever reaches it, without swallowing
        tap();
        EXPECT_EQ(events, k.expected) << k.name;
    }
}

TEST_F(TouchDispatchTest, TwoFingersAreKeptApart) {
    auto* la = listen(a, true, true);
    listen(q, false);
    dispatcher()->touchBegan(1, Vec2());
    la->onTouchBegan = [this](Touch*) {
        events.push_back("a:refused");
        return false;
    };
    dispatcher()->touchBegan(2, Vec2());
    dispatcher()->touchMoved(2, Vec2(5, 5));
    dispatcher()->touchEnded(2, Vec2(5, 5));
    dispatcher()->touchEnded(1, Vec2());
    EXPECT_EQ(events, Events({"q:began", "a:began", "q:began", "a:refused", "a:ended"}));
}

// Keys go front-most first too; a swallowing listener (an open dialog) keeps them from the
// listeners behind it, and a disabled one lets them pass.
TEST_F(TouchDispatchTest, KeysGoFrontFirstAndStopAtASwallowingListener) {
    auto keys = [this](Node* n, bool swallow) {
        auto* l = EventListenerKeyboard::create();
        l->setSwallowKeys(swallow);
        const std::string name = n->getName();
        l->onKeyReleased = [this, name](KeyCode) { events.push_back(name + ":released"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return l;
    };
    keys(p, false);
    keys(a, false);
    dispatcher()->keyReleased(KeyCode::Back);
    EXPECT_EQ(events, Events({"a:released", "p:released"}));

    events.clear();
    auto* dialog = keys(q, true);
    dispatcher()->keyPressed(KeyCode::Back);  // no press handler, still swallowed
    dispatcher()->keyReleased(KeyCode::Back);
    EXPECT_EQ(events, Events({"q:released"}));

    events.clear();
    dialog->setEnabled(false);
    dispatcher()->keyReleased(KeyCode::Back);
    EXPECT_EQ(events, Events({"a:released", "p:released"}));
}

TEST_F(TouchDispatchTest, ListenersOfNodesNotRunningAreSkipped) {
    listen(a, false);
    auto* lc = listen(c, false);
    RefPtr<Node> outside(Node::create());
    outside->setName("outside");
    listen(outside.get(), true, true);
    lc->setEnabled(false);
    RefPtr<Node> keepB(b);
    listen(b, false);
    b->removeFromParentAndCleanup(false);  // its listener stays but must not be asked
    tap();
    EXPECT_EQ(events, Events({"a:began"}));
    p->addChild(b, -1);
    events.clear();
    tap();
    EXPECT_EQ(events, Events({"a:began", "b:began"}));
}

TEST_F(TouchDispatchTest, ChangesDuringADispatch) {
    // The front listener removes a node behind it, and one listener removes itself.
    RefPtr<Node> keepC(c);
    auto* lq = listen(q, false);
    lq->onTouchBegan = [this](Touch*) {
        events.push_back("q:began");
        c->removeFromParent();
        return false;
    };
    listen(c, true, true);
    auto* la = listen(a, false);
    la->onTouchBegan = [this, la](Touch*) {
        events.push_back("a:began");
        dispatcher()->removeEventListener(la);
        return true;
    };
    listen(p, false);
    tap();
    EXPECT_EQ(events, Events({"q:began", "a:began", "p:began"}));
    events.clear();
    tap();
    EXPECT_EQ(events, Events({"q:began", "p:began"}));
}

TEST_F(TouchDispatchTest, AHandlerThatCancelsEveryTouch) {
    // The app may go to the background from inside a handler: the touch being offered is
    // over; its claimers so far get their cancel, and nobody behind is offered it.
    listen(q, true);
    auto* lc = listen(c, true);
    lc->onTouchBegan = [this](Touch* t) {
        events.push_back("c:began");
        dispatcher()->cancelAllTouches();
        return t->getId() == 0;  // the touch is still readable
    };
    listen(a, true);
    dispatcher()->touchBegan(0, Vec2());
    dispatcher()->touchMoved(0, Vec2(1, 1));
    dispatcher()->touchEnded(0, Vec2(1, 1));
    EXPECT_EQ(events, Events({"q:began", "c:began", "q:cancelled"}));
}

TEST_F(TouchDispatchTest, AListenerAddedDuringADispatchIsAskedFromTheNextTouch) {
    auto* la = listen(a, false);
    bool added = false;
    la->onTouchBegan = [&](Touch*) {
        events.push_back("a:began");
        if (!added) {
            added = true;
            listen(c, false);  // in front of a
        }
        return false;
    };
    dispatcher()->touchBegan(0, Vec2());
    dispatcher()->touchBegan(1, Vec2());
    EXPECT_EQ(events, Events({"a:began", "c:began", "a:began"}));
}

TEST_F(TouchDispatchTest, AClaimerThatGoesAwayGetsNothingMore) {
    listen(a, true, true);
    dispatcher()->touchBegan(0, Vec2());
    a->removeFromParent();  // destroyed: its parent held the last reference
    frames(1);
    dispatcher()->touchMoved(0, Vec2(1, 1));
    dispatcher()->touchEnded(0, Vec2(1, 1));
    EXPECT_EQ(events, Events({"a:began"}));
}

TEST_F(TouchDispatchTest, AChangeOfSceneCancelsTheTouchesInProgress) {
    listen(a, true, true);
    dispatcher()->touchBegan(0, Vec2());
    Director::getInstance()->replaceScene(Scene::create());
    frames(1);
    dispatcher()->touchEnded(0, Vec2());
    EXPECT_EQ(events, Events({"a:began", "a:cancelled"}));
}

TEST_F(TouchDispatchTest, TouchPositionsAndDelta) {
    Vec2 start, delta, location;
    auto* l = listen(a, true, true);
    l->onTouchMoved = [&](Touch* t) {
        start = t->getStartLocation();
        delta = t->getDelta();
        location = t->getLocation();
    };
    dispatcher()->touchBegan(0, Vec2(10, 20));
    dispatcher()->touchMoved(0, Vec2(15, 18));
    dispatcher()->touchMoved(0, Vec2(25, 10));
    EXPECT_EQ(start, Vec2(10, 20));
    EXPECT_EQ(delta, Vec2(10, -8));
    EXPECT_EQ(location, Vec2(25, 10));
    dispatcher()->touchEnded(0, Vec2(25, 10));
}

}  // namespace
}  // namespace mf
