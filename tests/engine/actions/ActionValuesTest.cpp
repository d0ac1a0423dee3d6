// Values of the timed actions at known fractions of their time, their reverses and copies,
// and an action of the game's own kind built on the interval base.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <typeinfo>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"
#include "tests/support/EngineFixture.h"

namespace mf {
namespace {

// Gives each test a fresh node in the scene. Most tests drive an action by hand through runAt or
// runThrough, so no frames pass and the values depend on the given fractions alone. The last test
// hands its actions to the node and lets the director's frames drive them.
class ActionValuesTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        node = Node::create();
        scene()->addChild(node);
    }
    // Starts the action on the node and gives it the fraction t.
    void runAt(Action* action, float t) {
        // Holds the action for the length of this call, since the factories hand back a bare
        // pointer. The action is started but not stopped, and the node keeps the state that
        // update(t) gave it.
        RefPtr<Action> keep(action);
        action->startWithTarget(node);
        action->update(t);
    }
    // Runs the action from start to end on `target`.
    static void runThrough(Action* action, Node* target) {
        // The reference is dropped on return, so a caller that needs the action afterwards must
        // hold one of its own, as CopiesMatchAndReversesUndo does with the original.
        RefPtr<Action> keep(action);
        action->startWithTarget(target);
        // Both ends are given, as a real run would give them, but nothing in between: what is
        // compared afterwards is the end state only.
        action->update(0);
        action->update(1);
        action->stop();
    }
    Node* node = nullptr;
};

// A node's state as the actions change it.
struct Look {
    Vec3 position;
    Vec3 rotation;
    float scaleX, scaleY;
    // Kept as a whole number, so expectSameLook can compare it exactly while the float fields get
    // a tolerance.
    int opacity;
};

Look lookOf(const Node* n) {
    return {n->getPosition3D(), n->getRotation3D(), n->getScaleX(), n->getScaleY(),
            n->getOpacity()};
}

// The name goes into each failure message, because the callers loop over tables and the failing
// line alone would not tell which case it was.
void expectSameLook(const Look& a, const Look& b, const char* name) {
    EXPECT_NEAR(a.position.x, b.position.x, 1e-3) << name;
    EXPECT_NEAR(a.position.y, b.position.y, 1e-3) << name;
    EXPECT_NEAR(a.position.z, b.position.z, 1e-3) << name;
    EXPECT_NEAR(a.rotation.x, b.rotation.x, 1e-3) << name;
    EXPECT_NEAR(a.rotation.y, b.rotation.y, 1e-3) << name;
    EXPECT_NEAR(a.rotation.z, b.rotation.z, 1e-3) << name;
    EXPECT_NEAR(a.scaleX, b.scaleX, 1e-5) << name;
    EXPECT_NEAR(a.scaleY, b.scaleY, 1e-5) << name;
    EXPECT_EQ(a.opacity, b.opacity) << name;
}

TEST_F(ActionValuesTest, EveryEasingAtKnownFractions) {
    // Each easing drives a move by 1 along x, so x is the curve's value.
    using Make = std::function<ActionInterval*(ActionInterval*)>;
    // Some values worked out: ease-in 2.5 at 0.5 is 0.5^2.5 = 0.176777, and ease-out 2.5 is
    // 0.5^(1/2.5) = 0.757858. Ease-in-out 2 at 0.2 is half of 0.4^2, or 0.08. Four steps at 0.6
    // give floor(2.4) / 4 = 0.5. Bounce-in is bounce-out turned round: at 0.2 it is 1 -
    // bounce-out(0.8) = 1 - 0.94 = 0.06.
    const struct {
        const char* name;
        Make make;
        std::vector<std::pair<float, float>> values;  // t, curve(t)
    } cases[] = {
        {"bounce-out",
         [](ActionInterval* a) { return EaseBounceOut::create(a); },
         {{0.2f, 0.3025f},
          {0.3f, 0.680625f},
          {0.5f, 0.765625f},
          {0.8f, 0.94f},
          {0.95f, 0.984531f}}},
        {"bounce-in",
         [](ActionInterval* a) { return EaseBounceIn::create(a); },
         {{0.2f, 0.06f}, {0.5f, 0.234375f}, {0.8f, 0.6975f}}},
        {"back-out",
         [](ActionInterval* a) { return EaseBackOut::create(a); },
         {{0.2f, 0.705802f}, {0.5f, 1.087697f}, {0.8f, 1.046451f}}},
        {"back-in",
         [](ActionInterval* a) { return EaseBackIn::create(a); },
         {{0.2f, -0.046451f}, {0.5f, -0.087698f}, {0.8f, 0.294198f}}},
        {"sine-in",
         [](ActionInterval* a) { return EaseSineIn::create(a); },
         {{0.2f, 0.048943f}, {0.5f, 0.292893f}, {0.8f, 0.690983f}}},
        {"sine-out",
         [](ActionInterval* a) { return EaseSineOut::create(a); },
         {{0.2f, 0.309017f}, {0.5f, 0.707107f}, {0.8f, 0.951057f}}},
        {"sine-in-out",
         [](ActionInterval* a) { return EaseSineInOut::create(a); },
         {{0.2f, 0.095492f}, {0.5f, 0.5f}, {0.8f, 0.904508f}}},
        {"ease-in 2.5",
         [](ActionInterval* a) { return EaseIn::create(a, 2.5f); },
         {{0.2f, 0.017889f}, {0.5f, 0.176777f}, {0.8f, 0.572433f}}},
        {"ease-out 2.5",
         [](ActionInterval* a) { return EaseOut::create(a, 2.5f); },
         {{0.2f, 0.525306f}, {0.5f, 0.757858f}, {0.8f, 0.91461f}}},
        {"ease-in-out 2",
         [](ActionInterval* a) { return EaseInOut::create(a, 2.0f); },
         {{0.2f, 0.08f}, {0.5f, 0.5f}, {0.8f, 0.92f}}},
        {"steps 4",
         [](ActionInterval* a) { return EaseSteps::create(a, 4); },
         {{0.1f, 0.0f}, {0.25f, 0.25f}, {0.6f, 0.5f}, {0.99f, 0.75f}}},
        {"steps 2.6 (taken as 3)",
         [](ActionInterval* a) { return EaseSteps::create(a, 2.6f); },
         {{0.3f, 0.0f}, {0.5f, 1.0f / 3}, {0.7f, 2.0f / 3}}},
    };
    for (const auto& c : cases) {
        // A copy, because the table is const and the two end points are added to every curve here
        // instead of being repeated in each row.
        auto values = c.values;
        values.emplace_back(0.0f, 0.0f);  // every curve starts and ends exactly
        values.emplace_back(1.0f, 1.0f);
        for (const auto& [t, expected] : values) {
            // MoveBy counts from where the node stands when the action starts, so without this
            // reset each value would be added to the one before.
            node->setPosition(0, 0);
            runAt(c.make(MoveBy::create(1, Vec2(1, 0))), t);
            // The ends must be hit exactly, or an eased move would stop slightly off its goal. In
            // between, the expected numbers are themselves rounded to about six decimals, hence
            // the tolerance.
            if (t == 0.0f || t == 1.0f) {
                EXPECT_EQ(node->getPositionX(), expected) << c.name << " t=" << t;
            } else {
                EXPECT_NEAR(node->getPositionX(), expected, 1e-5) << c.name << " t=" << t;
            }
        }
    }
}

// Covers where each action is at a given fraction, including the rounding and the limits. A fade
// in at 0.25 is 63.75 and shows as 64; red going from 255 to 0 is 127.5 halfway and shows as 128.
// An eased fade at 1.0877 of its way would be about 277 and is held at 255. Turning from 350 to 10
// degrees goes up by 20, so halfway reads 360, while the end reads 10 and not 370.
TEST_F(ActionValuesTest, IntervalActionsAtKnownFractions) {
    const struct {
        const char* name;
        // Puts the node into the state the action is to start from, so it has to run before the
        // action is started.
        std::function<void(Node*)> setUp;
        std::function<Action*()> make;
        float t;
        // Gives back a float whatever is read, so that positions, opacity, colour and visibility
        // fit in one table.
        std::function<float(const Node*)> read;
        float expected;
    } cases[] = {
        {"move to, x", [](Node* n) { n->setPosition(10, 10); },
         [] { return MoveTo::create(1, Vec2(100, 50)); }, 0.5f,
         [](const Node* n) { return n->getPositionX(); }, 55},
        {"move to, y", [](Node* n) { n->setPosition(10, 10); },
         [] { return MoveTo::create(1, Vec2(100, 50)); }, 0.5f,
         [](const Node* n) { return n->getPositionY(); }, 30},
        {"move to in 2D keeps z", [](Node* n) { n->setPosition3D(Vec3(0, 0, 5)); },
         [] { return MoveTo::create(1, Vec2(100, 50)); }, 1.0f,
         [](const Node* n) { return n->getPositionZ(); }, 5},
        {"move to in 3D", [](Node* n) { n->setPosition3D(Vec3(0, 0, 0)); },
         [] { return MoveTo::create(1, Vec3(0, 0, 20)); }, 0.5f,
         [](const Node* n) { return n->getPositionZ(); }, 10},
        {"move by", [](Node* n) { n->setPosition(10, 10); },
         [] { return MoveBy::create(1, Vec2(100, -50)); }, 0.25f,
         [](const Node* n) { return n->getPositionY(); }, -2.5f},
        {"rotate to", [](Node* n) { n->setRotation(0); }, [] { return RotateTo::create(1, 90); },
         0.5f, [](const Node* n) { return n->getRotation(); }, 45},
        {"rotate to goes the short way", [](Node* n) { n->setRotation(350); },
         [] { return RotateTo::create(1, 10); }, 0.5f,
         [](const Node* n) { return n->getRotation(); }, 360},
        {"rotate to ends on the angle asked", [](Node* n) { n->setRotation(350); },
         [] { return RotateTo::create(1, 10); }, 1.0f,
         [](const Node* n) { return n->getRotation(); }, 10},
        {"rotate to in 3D, y", [](Node* n) { n->setRotation3D(Vec3(0, 0, 30)); },
         [] { return RotateTo::create(1, Vec3(0, -90, 30)); }, 0.5f,
         [](const Node* n) { return n->getRotation3D().y; }, -45},
        {"rotate to in 3D, z stays", [](Node* n) { n->setRotation3D(Vec3(0, 0, 30)); },
         [] { return RotateTo::create(1, Vec3(0, -90, 30)); }, 0.5f,
         [](const Node* n) { return n->getRotation3D().z; }, 30},
        {"rotate by", [](Node* n) { n->setRotation(0); }, [] { return RotateBy::create(1, 720); },
         0.25f, [](const Node* n) { return n->getRotation(); }, 180},
        {"rotate by in 3D", [](Node* n) { n->setRotation3D(Vec3(0, 0, 0)); },
         [] { return RotateBy::create(1, Vec3(0, 180, 0)); }, 0.5f,
         [](const Node* n) { return n->getRotation3D().y; }, 90},
        {"rotate by in 2D leaves the 3D turn", [](Node* n) { n->setRotation3D(Vec3(10, 20, 0)); },
         [] { return RotateBy::create(1, 90); }, 1.0f,
         [](const Node* n) { return n->getRotation3D().y; }, 20},
        {"scale to", [](Node* n) { n->setScale(1); }, [] { return ScaleTo::create(1, 2); }, 0.5f,
         [](const Node* n) { return n->getScale(); }, 1.5f},
        {"scale to per axis", [](Node* n) { n->setScale(1); },
         [] { return ScaleTo::create(1, 2, 3); }, 0.5f,
         [](const Node* n) { return n->getScaleY(); }, 2},
        {"scale by multiplies", [](Node* n) { n->setScale(2); },
         [] { return ScaleBy::create(1, 3); }, 0.5f, [](const Node* n) { return n->getScale(); },
         4},
        {"scale by, end", [](Node* n) { n->setScale(2); }, [] { return ScaleBy::create(1, 3); },
         1.0f, [](const Node* n) { return n->getScale(); }, 6},
        {"fade to", [](Node* n) { n->setOpacity(200); }, [] { return FadeTo::create(1, 100); },
         0.5f, [](const Node* n) { return float(n->getOpacity()); }, 150},
        {"fade in rounds", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(1); },
         0.25f, [](const Node* n) { return float(n->getOpacity()); }, 64},
        {"fade out", [](Node* n) { n->setOpacity(255); }, [] { return FadeOut::create(1); }, 1.0f,
         [](const Node* n) { return float(n->getOpacity()); }, 0},
        {"an overshooting fade stays opaque", [](Node* n) { n->setOpacity(0); },
         [] { return EaseBackOut::create(FadeIn::create(1)); }, 0.5f,
         [](const Node* n) { return float(n->getOpacity()); }, 255},
        {"tint to, red", [](Node* n) { n->setColor(Color3B::WHITE); },
         [] { return TintTo::create(1, 0, 100, 255); }, 0.5f,
         [](const Node* n) { return float(n->getColor().r); }, 128},
        {"tint to, green", [](Node* n) { n->setColor(Color3B::WHITE); },
         [] { return TintTo::create(1, 0, 100, 255); }, 0.5f,
         [](const Node* n) { return float(n->getColor().g); }, 178},
        {"bezier to, x", [](Node* n) { n->setPosition(0, 0); },
         [] {
             // The points are two controls and the end. At 0.5 the start, the controls and the end
             // weigh 1/8, 3/8, 3/8 and 1/8, so x is 3/8 of 100 plus 1/8 of 100, which is 50.
             return BezierTo::create(1, {{0, 100}, {100, 100}, {100, 0}});
         },
         0.5f, [](const Node* n) { return n->getPositionX(); }, 50},
        {"bezier to, y", [](Node* n) { n->setPosition(0, 0); },
         [] {
             // Only the two controls have a y other than 0, so y is twice 3/8 of 100, which is 75:
             // the curve does not reach the controls' height.
             return BezierTo::create(1, {{0, 100}, {100, 100}, {100, 0}});
         },
         0.5f, [](const Node* n) { return n->getPositionY(); }, 75},
        {"bezier to starts where the node is", [](Node* n) { n->setPosition(100, 0); },
         [] {
             // The same points from x = 100: the start now adds 1/8 of 100 to the 50 of before,
             // giving 62.5. The points stay absolute.
             return BezierTo::create(1, {{0, 100}, {100, 100}, {100, 0}});
         },
         0.5f, [](const Node* n) { return n->getPositionX(); }, 62.5f},
        {"bezier by is relative", [](Node* n) { n->setPosition(100, 0); },
         [] {
             // Here the points are offsets from the start, so the 50 of the first case is added to
             // 100.
             return BezierBy::create(1, {{0, 100}, {100, 100}, {100, 0}});
         },
         0.5f, [](const Node* n) { return n->getPositionX(); }, 150},
        {"place", [](Node* n) { n->setPosition(0, 0); }, [] { return Place::create(Vec2(7, 8)); },
         1.0f, [](const Node* n) { return n->getPositionY(); }, 8},
        {"hide", [](Node* n) { n->setVisible(true); }, [] { return Hide::create(); }, 1.0f,
         [](const Node* n) { return float(n->isVisible()); }, 0},
    };
    for (const auto& c : cases) {
        // One node serves the whole table and keeps what earlier cases did to it, so a new case
        // must set the property it reads here.
        c.setUp(node);
        runAt(c.make(), c.t);
        EXPECT_NEAR(c.read(node), c.expected, 1e-4) << c.name;
    }
}

TEST_F(ActionValuesTest, EndsLandExactly) {
    // start + (end - start) misses the end by a rounding step for these numbers.
    node->setPosition(0.1f, 0.7f);
    // The goal has to be reached as given, not as a sum that comes close, so these checks use
    // equality without a tolerance.
    runAt(MoveTo::create(1, Vec2(0.3f, 123.4f)), 1);
    EXPECT_EQ(node->getPosition(), Vec2(0.3f, 123.4f));
    node->setScale(0.1f);
    runAt(ScaleTo::create(1, 0.3f), 1);
    EXPECT_EQ(node->getScale(), 0.3f);
    node->setPosition(0.1f, 0.7f);
    // The last of the three points is the end; the first two only bend the path and must leave no
    // trace in the final position.
    runAt(BezierTo::create(1, {{5, 5}, {9, 9}, {0.3f, 123.4f}}), 1);
    EXPECT_EQ(node->getPosition(), Vec2(0.3f, 123.4f));
}

TEST_F(ActionValuesTest, CopiesMatchAndReversesUndo) {
    // Each copy does what the original does; each reverse takes the node back to its start.
    const struct {
        const char* name;
        std::function<FiniteTimeAction*()> make;
        // Whether reverse() gives an action at all. The "to" actions know their goal but not where
        // a node will start, so they give null, and a sequence holding one of them gives null as a
        // whole.
        bool reversible;
    } cases[] = {
        {"move by", [] { return MoveBy::create(1, Vec3(10, -4, 3)); }, true},
        {"rotate by", [] { return RotateBy::create(1, 45); }, true},
        {"rotate by 3D", [] { return RotateBy::create(1, Vec3(10, -90, 30)); }, true},
        {"scale by", [] { return ScaleBy::create(1, 2, 0.5f); }, true},
        {"fade in", [] { return FadeIn::create(1); }, true},
        {"bezier by",
         [] {
             // From (1, 2) this ends at (41, -8), and its reverse must come back to (1, 2). Only
             // the ends are compared, so the path in between is not covered here.
             return BezierBy::create(1, {{0, 50}, {30, 80}, {40, -10}});
         },
         true},
        {"delay", [] { return DelayTime::create(1); }, true},
        {"sequence",
         [] { return Sequence::create(MoveBy::create(1, Vec2(5, 0)), RotateBy::create(1, 30)); },
         true},
        {"spawn",
         [] { return Spawn::create(MoveBy::create(1, Vec2(5, 0)), ScaleBy::create(0.5f, 2)); },
         true},
        {"repeat", [] { return Repeat::create(MoveBy::create(0.2f, Vec2(3, 1)), 3); }, true},
        {"ease in", [] { return EaseIn::create(MoveBy::create(1, Vec2(5, 5)), 2); }, true},
        {"bounce out", [] { return EaseBounceOut::create(RotateBy::create(1, 90)); }, true},
        {"sequence with a call",
         [] { return Sequence::create(MoveBy::create(1, Vec2(5, 0)), CallFunc::create([] {})); },
         true},
        {"move to", [] { return MoveTo::create(1, Vec2(10, 10)); }, false},
        {"rotate to", [] { return RotateTo::create(1, Vec3(0, 90, 0)); }, false},
        {"scale to", [] { return ScaleTo::create(1, 2); }, false},
        {"fade to", [] { return FadeTo::create(1, 9); }, false},
        {"tint to", [] { return TintTo::create(1, Color3B::BLACK); }, false},
        {"bezier to",
         [] {
             return BezierTo::create(1, {{0, 50}, {30, 80}, {40, -10}});
         },
         false},
        {"place", [] { return Place::create(Vec2(1, 2)); }, false},
        {"sequence with a move to",
         [] { return Sequence::create(MoveBy::create(1, Vec2(5, 0)), MoveTo::create(1, Vec2())); },
         false},
    };
    // Stands outside the scene and is owned by this pointer alone. That is enough, because
    // runThrough drives the action itself.
    RefPtr<Node> other(Node::create());
    for (const auto& c : cases) {
        // Both nodes start alike and away from the defaults, so an action that wrongly sets a
        // value outright shows up. Opacity starts at 0 because the reverse of a fade in ends
        // there; from another value the node could not get back to its start.
        for (Node* n : {node, other.get()}) {
            n->setPosition3D(Vec3(1, 2, 3));
            n->setRotation3D(Vec3(4, 5, 6));
            n->setScale(1.5f, 2.5f);
            n->setOpacity(0);
        }
        const Look start = lookOf(node);
        // Held across the loop body, since the original is cloned, run and then reversed.
        RefPtr<FiniteTimeAction> original(c.make());
        // The copy is taken before the original has run, so it comes from an action that was never
        // started. The reverse below is taken after a run and must not be upset by what that run
        // left behind.
        runThrough(original->clone(), other.get());
        runThrough(original.get(), node);
        expectSameLook(lookOf(other.get()), lookOf(node), c.name);
        FiniteTimeAction* back = original->reverse();
        // A failure here ends the whole test, so the cases after it are not tried.
        ASSERT_EQ(back != nullptr, c.reversible) << c.name;
        if (back != nullptr) {
            // The duration is read before runThrough, which drops its reference to the reverse
            // when it returns; the pointer is not used after that.
            EXPECT_FLOAT_EQ(back->getDuration(), original->getDuration()) << c.name;
            runThrough(back, node);
            expectSameLook(lookOf(node), start, c.name);
        }
    }
}

TEST_F(ActionValuesTest, ReversedEasingsMirror) {
    // Makes a new move at each call, so no two easings share an inner action.
    auto inner = [] { return MoveBy::create(1, Vec2(1, 0)); };
    // Each row names an easing and the type its reverse must have. The rows are tried in one
    // direction only: nothing here checks that reversing an EaseOut gives an EaseIn.
    RefPtr<ActionInterval> pairs[][2] = {
        {EaseIn::create(inner(), 2), EaseOut::create(inner(), 2)},
        {EaseSineIn::create(inner()), EaseSineOut::create(inner())},
        {EaseBounceOut::create(inner()), EaseBounceIn::create(inner())},
        {EaseBackOut::create(inner()), EaseBackIn::create(inner())},
    };
    for (auto& [ease, mirror] : pairs) {
        RefPtr<ActionInterval> reversed(ease->reverse());
        ASSERT_TRUE(reversed);
        // typeid gives the type of the actual object only when applied to a reference to it;
        // applied to the pointers it would compare ActionInterval pointers and always agree. The
        // rate and the inner action are not compared.
        const ActionInterval& got = *reversed;
        const ActionInterval& want = *mirror;
        EXPECT_EQ(typeid(got), typeid(want));
    }
}

// An action of the kind the game writes on the interval base: it records what the engine
// asks of it.
class RecordingAction : public ActionInterval {
public:
    // The log is borrowed: the caller owns it and must keep it alive as long as the action, its
    // clones or its reverses may run.
    static RecordingAction* create(float duration, std::vector<float>* log) {
        return createRef<RecordingAction>(duration, log);
    }
    bool init(float duration, std::vector<float>* log) {
        _log = log;
        return initWithDuration(duration);
    }
    RecordingAction* clone() const override { return create(_duration, _log); }
    // The doubled duration makes a reverse distinguishable from a clone. It still writes to the
    // same log.
    RecordingAction* reverse() const override { return create(_duration * 2, _log); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        // Lies outside 0 to 1, so a start cannot be mistaken for a fraction in these tests, which
        // use no easing that dips below 0.
        _log->push_back(-1);  // marks a start
    }
    void update(float t) override { _log->push_back(t); }
    RecordingAction() = default;

private:
    std::vector<float>* _log = nullptr;
};

// At 60 frames a second 0.1 s is six frames, and the first frame shows 0, so the action ends in
// frame 7. The remaining three frames must add nothing to the log.
TEST_F(ActionValuesTest, CustomIntervalActionGetsStartThenZeroToOne) {
    // Declared before seq and back, and so destroyed after them: the actions they hold keep a
    // pointer to it.
    std::vector<float> log;
    node->runAction(RecordingAction::create(0.1f, &log));
    frames(10);
    ASSERT_EQ(log.size(), 8u);  // the start, then 0 and six frames up to 0.1 s
    EXPECT_EQ(log[0], -1);
    EXPECT_EQ(log[1], 0);
    // Entries 2 to 6 are the fractions 1/6 to 5/6. The last entry is checked apart, as it must be
    // exactly 1.
    for (size_t i = 2; i < 7; ++i) {
        EXPECT_NEAR(log[i], float(i - 1) / 6, 1e-5);
    }
    EXPECT_EQ(log.back(), 1);

    // Eased inside a sequence, and reversed with it.
    log.clear();
    // Held here because the sequence is reversed after it has finished running.
    RefPtr<Sequence> seq(Sequence::create(DelayTime::create(0.05f),
                                          EaseIn::create(RecordingAction::create(0.1f, &log), 2)));
    node->runAction(seq.get());
    // The wait takes three frames after the one that shows its start, so the eased action starts
    // in the fourth and gets its 0 in that same frame.
    frames(4);
    EXPECT_EQ(log, std::vector<float>({-1, 0}));  // started at 0.05 s, in frame 4
    // More than the six frames still needed. The first of them brings the inner action to 1/6 of
    // its time, which the easing squares.
    frames(20);
    EXPECT_NEAR(log[2], 1.0f / 36, 1e-5);  // (1/6)^2
    EXPECT_EQ(log.back(), 1);
    // Reversing goes down through the easing to the recording action, whose reverse lasts 0.2 s.
    // With the wait of 0.05 s that makes 0.25 s, where a mere copy would last 0.15 s.
    RefPtr<Sequence> back(seq->reverse());
    ASSERT_TRUE(back);
    EXPECT_FLOAT_EQ(back->getDuration(), 0.25f);  // the reverse of the double-length
}

}  // namespace
}  // namespace mf
