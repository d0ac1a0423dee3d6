// When actions happen, counted in frames of the director's loop, and what happens when an
// action's own call stops it or removes its node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"
#include "tests/support/EngineFixture.h"

namespace mf {
namespace {

using Calls = std::vector<std::pair<std::string, int>>;

class ActionTimingTest : public test::EngineFixture {
public:
    void SetUp() override {
        EngineFixture::SetUp();
        node = Node::create();
        scene()->addChild(node);
    }
    // A call that notes the frame it runs in. Frame 1 is the first after the action started.
    CallFunc* mark(const std::string& name) {
        return CallFunc::create([this, name] { calls.emplace_back(name, frame); });
    }
    void run(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) {
            ++frame;
            frames(1, dt);
        }
    }
    Node* node = nullptr;
    int frame = 0;
    Calls calls;
};

TEST_F(ActionTimingTest, CallsHappenInTheFrameTheirTimeComes) {
    using Make = std::function<Action*(ActionTimingTest&)>;
    const struct {
        const char* name;
        Make make;
        float dt;
        int frames;
        Calls expected;
    } cases[] = {
        {"a call after a wait",
         [](ActionTimingTest& f) { return Sequence::create(DelayTime::create(0.5f), f.mark("a")); },
         kFrame,
         40,
         {{"a", 31}}},
        {"calls between waits",
         [](ActionTimingTest& f) {
             return Sequence::create(f.mark("a"), DelayTime::create(0.25f), f.mark("b"),
                                     DelayTime::create(0.25f), f.mark("c"));
         },
         kFrame,
         40,
         {{"a", 1}, {"b", 16}, {"c", 31}}},
        {"nested sequences",
         [](ActionTimingTest& f) {
             return Sequence::create(
                 Sequence::create(DelayTime::create(0.25f), f.mark("b")),
                 Sequence::create(DelayTime::create(0.25f),
                                  Sequence::create(f.mark("c"), DelayTime::create(0.1f))),
                 f.mark("d"));
         },
         kFrame,
         60,
         {{"b", 16}, {"c", 31}, {"d", 37}}},
        {"a wait of nothing",
         [](ActionTimingTest& f) {
             return Sequence::create(DelayTime::create(0), f.mark("a"), f.mark("b"));
         },
         kFrame,
         5,
         {{"a", 1}, {"b", 1}}},
        {"spawn lasts as long as its longest action",
         [](ActionTimingTest& f) {
             return Sequence::create(
                 Spawn::create(Sequence::create(DelayTime::create(0.5f), f.mark("a")),
                               DelayTime::create(1), f.mark("now")),
                 f.mark("end"));
         },
         kFrame,
         80,
         {{"now", 1}, {"a", 31}, {"end", 61}}},
        {"repeat a number of times",
         [](ActionTimingTest& f) {
             return Sequence::create(
                 Repeat::create(Sequence::create(f.mark("a"), DelayTime::create(0.25f)), 3),
                 f.mark("end"));
         },
         kFrame,
         60,
         {{"a", 1}, {"a", 16}, {"a", 31}, {"end", 46}}},
        {"repeat forever, call at the end of each run",
         [](ActionTimingTest& f) {
             return RepeatForever::create(Sequence::create(DelayTime::create(0.5f), f.mark("a")));
         },
         kFrame,
         100,
         {{"a", 31}, {"a", 61}, {"a", 91}}},
        {"repeat forever, call at the start of each run",
         [](ActionTimingTest& f) {
             return RepeatForever::create(Sequence::create(f.mark("a"), DelayTime::create(0.5f)));
         },
         kFrame,
         70,
         {{"a", 1}, {"a", 31}, {"a", 61}}},
        // Frames of 0.2 s: each run's overshoot counts towards the next, so runs end at 0.5,
        // 1.0, 1.5 s... of time, not every third frame.
        {"repeat forever carries the time over",
         [](ActionTimingTest& f) {
             return RepeatForever::create(Sequence::create(DelayTime::create(0.5f), f.mark("a")));
         },
         0.2f,
         16,
         {{"a", 4}, {"a", 6}, {"a", 9}, {"a", 11}, {"a", 14}, {"a", 16}}},
        {"repeat forever of a sequence of repeats",
         [](ActionTimingTest& f) {
             return RepeatForever::create(Sequence::create(
                 Repeat::create(Sequence::create(DelayTime::create(0.1f), f.mark("r")), 2),
                 f.mark("e")));
         },
         kFrame,
         30,
         {{"r", 7}, {"r", 13}, {"e", 13}, {"r", 19}, {"r", 25}, {"e", 25}}},
        {"repeat forever of a call alone, once a frame",
         [](ActionTimingTest& f) { return RepeatForever::create(Sequence::create(f.mark("a"))); },
         kFrame,
         3,
         {{"a", 1}, {"a", 2}, {"a", 3}}},
        // Eased time: the call halfway through the sequence comes when t^2 reaches 0.5, at
        // 0.707 s, the first frame at or after it being the one at 43/60 s.
        {"eased sequence",
         [](ActionTimingTest& f) {
             return EaseIn::create(
                 Sequence::create(DelayTime::create(0.5f), f.mark("a"), DelayTime::create(0.5f)),
                 2);
         },
         kFrame,
         70,
         {{"a", 44}}},
    };
    for (const auto& c : cases) {
        calls.clear();
        frame = 0;
        node->stopAllActions();
        node->runAction(c.make(*this));
        run(c.frames, c.dt);
        EXPECT_EQ(calls, c.expected) << c.name;
    }
}

TEST_F(ActionTimingTest, AnActionOfNFramesEndsInFrameN) {
    // Frame 1 shows the start; a move of d seconds then takes d × 60 frames more, with no
    // frame lost to rounding however long it is.
    for (float d : {0.1f, 0.25f, 0.3f, 0.5f, 0.7f, 0.8f, 1.0f, 2.5f, 10.0f, 30.0f}) {
        node->setPosition(0, 0);
        node->runAction(MoveTo::create(d, Vec2(100, 50)));
        const int n = int(std::lround(d * 60));
        frames(n);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << d;
        EXPECT_LT(node->getPositionX(), 100) << d;
        frames(1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << d;
        EXPECT_EQ(node->getPosition(), Vec2(100, 50)) << d;
    }
}

TEST_F(ActionTimingTest, MovesAtTheSameTimeAddUp) {
    node->setPosition(10, 10);
    node->runAction(
        Spawn::create(MoveBy::create(1, Vec2(100, 0)), MoveTo::create(0.5f, Vec2(10, 60))));
    node->runAction(BezierBy::create(1, {{0, 30}, {0, 30}, {0, 0}}));
    frames(31);
    EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 110, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 60, 1e-3);
}

TEST_F(ActionTimingTest, EasedSequencesFollowTheCurve) {
    // Each frame the node must stand where the eased time puts it: a bounce runs time
    // backwards into moves already finished, a back-out runs it past the end.
    const struct {
        const char* name;
        ActionInterval* (*ease)(ActionInterval*);
        float (*curve)(float);
    } cases[] = {
        {"bounce-out",
         [](ActionInterval* a) -> ActionInterval* { return EaseBounceOut::create(a); },
         easing::bounceOut},
        {"bounce-in", [](ActionInterval* a) -> ActionInterval* { return EaseBounceIn::create(a); },
         easing::bounceIn},
        {"back-out", [](ActionInterval* a) -> ActionInterval* { return EaseBackOut::create(a); },
         easing::backOut},
        {"back-in", [](ActionInterval* a) -> ActionInterval* { return EaseBackIn::create(a); },
         easing::backIn},
    };
    for (const auto& c : cases) {
        node->setPosition(0, 0);
        node->runAction(c.ease(Sequence::create(MoveBy::create(0.5f, Vec2(100, 0)),
                                                MoveBy::create(0.5f, Vec2(0, 100)))));
        for (int i = 0; i <= 60; ++i) {
            frames(1);
            // Eased time s: the first half moves x, the second y, each beyond its ends when s
            // is below 0 or above 1.
            const float s = c.curve(float(i) / 60);
            const Vec2 want = s < 0.5f ? Vec2(200 * s, 0) : Vec2(100, 200 * (s - 0.5f));
            EXPECT_NEAR(node->getPositionX(), want.x, 1e-2) << c.name << " frame " << i + 1;
            EXPECT_NEAR(node->getPositionY(), want.y, 1e-2) << c.name << " frame " << i + 1;
        }
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(ActionTimingTest, BackOutSlideAfterAWaitOvershootsAndSettles) {
    // A header that waits, then slides down into place past it and back.
    node->setPosition(0, 150);
    node->runAction(EaseBackOut::create(
        Sequence::create(DelayTime::create(0.5f), MoveTo::create(0.5f, Vec2(0, 0)), mark("in"))));
    float lowest = 150;
    for (int i = 0; i < 61; ++i) {
        run(1);
        lowest = std::min(lowest, node->getPositionY());
    }
    EXPECT_LT(lowest, -10);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_EQ(calls, Calls({{"in", 61}}));  // at the real end, not when the curve first passes it
}

TEST_F(ActionTimingTest, EasedSpawnStretchesItsLongestActions) {
    node->setPosition(0, 0);
    node->setScale(1);
    node->runAction(EaseBackOut::create(
        Spawn::create(MoveBy::create(1, Vec2(100, 0)), ScaleTo::create(0.5f, 2))));
    float furthest = 0;
    for (int i = 0; i < 61; ++i) {
        frames(1);
        furthest = std::max(furthest, node->getPositionX());
        EXPECT_LE(node->getScale(), 2.0f);  // the shorter action ends on time
    }
    EXPECT_GT(furthest, 105);
    EXPECT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(node->getScale(), 2);
}

TEST_F(ActionTimingTest, ACallThatStopsItsOwnAction) {
    node->setPosition(0, 0);
    node->runAction(Sequence::create(CallFunc::create([this] { node->stopAllActions(); }),
                                     MoveBy::create(0.5f, Vec2(100, 0)), mark("after")));
    run(60);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_TRUE(calls.empty());

    int runs = 0;
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                                   ++runs;
                                                   node->stopAllActions();
                                               }),
                                               MoveBy::create(0.1f, Vec2(100, 0)))));
    run(60);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTimingTest, ACallThatRestartsItsOwnSequence) {
    int runs = 0;
    RefPtr<Sequence> seq;
    seq = Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                               if (++runs < 3) {
                                   node->stopAction(seq.get());
                                   node->runAction(seq.get());
                               }
                           }),
                           mark("end"));
    node->runAction(seq.get());
    run(40);
    EXPECT_EQ(runs, 3);
    // Each restart takes its first frame again: the calls come in frames 7, 14 and 21.
    EXPECT_EQ(calls, Calls({{"end", 21}}));
    seq.reset();
}

TEST_F(ActionTimingTest, RemoveSelfWithAndWithoutCleanup) {
    RefPtr<Node> kept(node);
    node->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    node->runAction(Sequence::create(DelayTime::create(0.1f), mark("before"), RemoveSelf::create(),
                                     mark("after")));
    run(10);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(calls, Calls({{"before", 7}}));  // the clean-up stopped the rest
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // Without clean-up the node's other actions stay, paused until it is back in the scene.
    scene()->addChild(node);
    node->setRotation(0);
    node->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    node->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(false)));
    run(10);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    const float turned = node->getRotation();
    run(10);
    EXPECT_EQ(node->getRotation(), turned);
    scene()->addChild(node);
    run(10);
    EXPECT_GT(node->getRotation(), turned);
}

TEST_F(ActionTimingTest, RemoveSelfLetsTheLastOwnerGo) {
    Node* effect = Node::create();
    scene()->addChild(effect);
    const long before = liveSinceStart();
    effect->runAction(Sequence::create(FadeOut::create(0.1f), RemoveSelf::create()));
    run(10);
    EXPECT_EQ(liveSinceStart(), before - 1);  // the effect and its actions are gone
    EXPECT_EQ(scene()->getChildrenCount(), 1u);
}

TEST_F(ActionTimingTest, CallFuncNGetsTheNode) {
    Node* got = nullptr;
    node->runAction(CallFuncN::create([&](Node* n) { got = n; }));
    run(1);
    EXPECT_EQ(got, node);
}

TEST_F(ActionTimingTest, AnimateShowsEachFrameInTurnAndRestores) {
    RefPtr<Texture> strip =
        Director::getInstance()->getRenderer()->createTexture(100, 10, nullptr, "strip");
    ASSERT_TRUE(strip);
    Sprite* sprite = Sprite::createWithTexture(strip.get(), Rect(90, 0, 10, 10));
    scene()->addChild(sprite);
    std::vector<RefPtr<SpriteFrame>> kept;
    std::vector<SpriteFrame*> frameList;
    for (int i = 0; i < 3; ++i) {
        kept.emplace_back(SpriteFrame::create(strip.get(), Rect(float(10 * i), 0, 10, 10)));
        frameList.push_back(kept.back().get());
    }
    // Three pictures of 0.05 s (three frames each), played twice: 0.3 s in all.
    for (bool restore : {true, false}) {
        sprite->setTextureRect(Rect(90, 0, 10, 10));
        Animation* animation = Animation::create(frameList, 0.05f, 2);
        animation->setRestoreOriginalFrame(restore);
        sprite->runAction(Animate::create(animation));
        std::vector<int> shown;
        for (int i = 0; i < 19; ++i) {
            frames(1);
            shown.push_back(int(sprite->getTextureRect().origin.x));
        }
        const int last = restore ? 90 : 20;
        EXPECT_EQ(shown, std::vector<int>({0, 0, 0, 10, 10, 10, 20, 20, 20, 0, 0, 0, 10, 10, 10, 20,
                                           20, 20, last}))
            << restore;
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    }
    // Played forever, the loop restarts in step.
    sprite->runAction(RepeatForever::create(Animate::create(Animation::create(frameList, 0.05f))));
    std::vector<int> shown;
    for (int i = 0; i < 12; ++i) {
        frames(1);
        shown.push_back(int(sprite->getTextureRect().origin.x));
    }
    EXPECT_EQ(shown, std::vector<int>({0, 0, 0, 10, 10, 10, 20, 20, 20, 0, 0, 0}));
}

TEST_F(ActionTimingTest, BadInputIsLoggedAndIgnored) {
    std::vector<std::string> lines;
    const int sink = addLogSink([&](const std::string& line) { lines.push_back(line); });
    setLogToStderr(false);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2), nullptr);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    // A sequence leaves out what could not be made; an animation on a plain node does nothing;
    // an action already running is not started twice.
    node->runAction(Sequence::create(EaseSineIn::create(nullptr), mark("a")));
    Animation* animation = Animation::create();
    animation->addSpriteFrame(nullptr);
    node->runAction(Animate::create(animation));
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    Action* twice = RotateBy::create(1, 10);
    node->runAction(twice);
    scene()->runAction(twice);
    run(2);
    setLogToStderr(true);
    removeLogSink(sink);
    EXPECT_EQ(calls, Calls({{"a", 1}}));
    EXPECT_EQ(scene()->getRotation(), 0);
    EXPECT_EQ(lines, std::vector<std::string>({
                         "RepeatForever: no action to repeat",
                         "Repeat: no action to repeat",
                         "ActionEase: no action to ease",
                         "Animate: no animation",
                         "ActionEase: no action to ease",
                         "Sequence: an action that could not be made is left out",
                         "Animation: a missing sprite frame is left out",
                         "Animate: the node is not a sprite; the animation does nothing",
                         "ActionManager: the action is already running; run a clone of it instead",
                     }));
}

}  // namespace
}  // namespace mf

namespace mf {
namespace {

// The director's animation speed paces every action and particle system, and leaves timers on
// the clock's pace.
TEST_F(ActionTimingTest, TheAnimationSpeedPacesActionsAndParticlesButNotTimers) {
    const struct {
        float speed;
        int moveFrames;  // frames a one-second move takes after its first
    } cases[] = {{0.5f, 120}, {1, 60}, {2, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        Director::getInstance()->setAnimationSpeed(c.speed);
        calls.clear();
        frame = 0;
        node->setPosition(0, 0);
        node->runAction(Sequence::create(MoveTo::create(1, Vec2(60, 0)), mark("moved")));
        int timerFrame = 0;
        node->scheduleOnce([&](float) { timerFrame = frame; }, 1, "timer");
        ParticleSystemQuad* p = ParticleSystemQuad::createWithTotalParticles(1000);
        p->setEmissionRate(60);
        p->setDuration(ParticleSystem::DURATION_INFINITY);
        p->setLife(100);
        scene()->addChild(p);
        // Frame 1 shows the start, as at the normal pace.
        run(c.moveFrames / 2 + 1);
        EXPECT_NEAR(node->getPositionX(), 30, 0.01);
        run(c.moveFrames / 2);
        EXPECT_EQ(calls, (Calls{{"moved", c.moveFrames + 1}}));
        // Particles are born at 60 a second of animation time.
        EXPECT_NEAR(p->getParticleCount(), 60 * c.speed * float(frame) / 60, 2);
        run(61);
        EXPECT_EQ(timerFrame, 60);
        p->removeFromParent();
    }
    Director::getInstance()->setAnimationSpeed(-1);  // nonsense keeps the normal pace
    EXPECT_EQ(Director::getInstance()->getAnimationSpeed(), 1);
}

}  // namespace
}  // namespace mf
