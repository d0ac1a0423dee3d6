/*
 * Steps particle systems frame by frame in the fixture's scene and checks how many particles live,
 * how they move and what they hand to the renderer. Most cases take a motionless system from
 * still(), change a few settings, add it to scene() and run frames(), where 60 frames make one
 * second, so the expected numbers can be worked out by hand. Drawing is checked apart from that: a
 * RecordingRenderer goes into a DrawState and the scene is visited directly. The loading cases
 * write files into the test's own directory, which SetUp makes the search path, and count the log
 * lines caught by the sink.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/backend/headless/NullRenderer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Png.h"

namespace mf {
namespace {

namespace fs = std::filesystem;

// Holds the vertices and blend mode of the latest batch only; a second batch in the same visit
// overwrites the first.
class RecordingRenderer : public NullRenderer {
public:
    RecordingRenderer() : NullRenderer(Size(1136, 640)) {}
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount, BlendMode blend) override {
        // The base call has to stay: the draw call test reads its counts from stats(), and nothing
        // in this override counts.
        NullRenderer::drawTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
        drawn.assign(vertices, vertices + vertexCount);
        lastBlend = blend;
    }
    std::vector<Vertex> drawn;
    BlendMode lastBlend = BlendMode::Alpha;
};

class ParticleTest : public test::EngineFixture {
protected:
    void SetUp() override {
        // Pictures cached by earlier tests are dropped first, so that the leak check sees only
        // what this test made (and dropped again in TearDown).
        Director::getInstance()->getTextureCache()->removeAllTextures();
        EngineFixture::SetUp();
        dir = fs::path(::testing::TempDir()) /
              ("mf-particle-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        FileUtils::getInstance()->setSearchPaths({dir.string()});
        // The sink captures this, so TearDown has to remove it before the fixture object goes.
        _sink = addLogSink([this](const std::string& line) { logs.push_back(line); });
        random::seed(7);
    }
    void TearDown() override {
        removeLogSink(_sink);
        Director::getInstance()->getTextureCache()->removeAllTextures();
        EngineFixture::TearDown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A still system: particles born where the emitter is, with no speed or pull, living
    // `life` seconds, `rate` a second.
    static ParticleSystemQuad* still(int total, float rate, float duration, float life) {
        ParticleSystemQuad* p = ParticleSystemQuad::createWithTotalParticles(total);
        p->setEmissionRate(rate);
        p->setDuration(duration);
        p->setLife(life);
        p->setStartSize(10);
        // This keeps a particle at the size it was born with, even when a test adds a variance to
        // the start size.
        p->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        p->setStartColor(Color4F{1, 1, 1, 1});
        p->setEndColor(Color4F{1, 1, 1, 1});
        return p;
    }
    RefPtr<Texture> texture() {
        return Director::getInstance()->getRenderer()->createTexture(4, 4, pixels, "dot");
    }
    int logsMentioning(const std::string& what) const {
        return int(std::count_if(logs.begin(), logs.end(), [&](const std::string& l) {
            return l.find(what) != std::string::npos;
        }));
    }

    fs::path dir;
    std::vector<std::string> logs;
    uint8_t pixels[64] = {};

private:
    int _sink = 0;
};

TEST_F(ParticleTest, EmitsAtTheRateUpToTheTotal) {
    // A life of 100 seconds outlasts the run, so the count shows births alone.
    ParticleSystemQuad* p = still(50, 30, ParticleSystem::DURATION_INFINITY, 100);
    scene()->addChild(p);
    frames(60);
    EXPECT_NEAR(p->getParticleCount(), 30, 1);
    frames(30);
    EXPECT_NEAR(p->getParticleCount(), 45, 1);
    frames(60);
    // After 2.5 seconds the rate alone would have given 75, so the total of 50 is what limits it.
    // A full endless system still counts as active.
    EXPECT_EQ(p->getParticleCount(), 50);
    EXPECT_TRUE(p->isFull());
    EXPECT_TRUE(p->isActive());
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLife) {
    // 60 a second, each living half a second: about 30 alive at any time.
    ParticleSystemQuad* p = still(500, 60, ParticleSystem::DURATION_INFINITY, 0.5f);
    scene()->addChild(p);
    // Two seconds are four lifetimes, so births and deaths have evened out at 60 × 0.5 = 30, far
    // below the total of 500.
    frames(120);
    EXPECT_NEAR(p->getParticleCount(), 30, 1);
}

TEST_F(ParticleTest, ShortDurationStopsEmittingAndAutoRemoveWaitsForTheLastParticle) {
    ParticleSystemQuad* p = still(100, 100, 0.1f, 0.5f);
    p->setAutoRemoveOnFinish(true);
    // Auto-remove drops the scene's reference, and p is still read after that, so the test needs a
    // reference of its own.
    RefPtr<ParticleSystemQuad> keep(p);
    scene()->addChild(p);
    // One that nothing else holds: it goes away with its parent's reference.
    ParticleSystemQuad* alone = still(100, 100, 0.1f, 0.5f);
    alone->setAutoRemoveOnFinish(true);
    scene()->addChild(alone);
    frames(12);  // 0.2 s
    EXPECT_FALSE(p->isActive());
    EXPECT_NEAR(p->getParticleCount(), 10, 1);
    frames(12);  // 0.4 s: the first ones still live
    EXPECT_EQ(p->getParent(), scene());
    EXPECT_GT(p->getParticleCount(), 0);
    frames(30);  // 0.9 s: all dead
    EXPECT_EQ(p->getParticleCount(), 0);
    EXPECT_EQ(p->getParent(), nullptr);
    // `alone` may be gone by now, so it is checked through the child count and not through its
    // pointer.
    EXPECT_EQ(scene()->getChildrenCount(), 0u);

    // Without auto-remove a finished system stays, and a reset starts it again.
    ParticleSystemQuad* q = still(100, 100, 0.1f, 0.1f);
    scene()->addChild(q);
    frames(30);
    EXPECT_EQ(q->getParent(), scene());
    EXPECT_FALSE(q->isActive());
    q->resetSystem();
    frames(3);
    EXPECT_TRUE(q->isActive());
    EXPECT_GT(q->getParticleCount(), 0);
    // A stop lets the living particles finish.
    q->stopSystem();
    // After one more frame the oldest particle is at most 0.07 s old, short of its 0.1 s, so the
    // count may neither fall nor, with emission stopped, rise.
    const int alive = q->getParticleCount();
    frames(1);
    EXPECT_EQ(q->getParticleCount(), alive);
}

TEST_F(ParticleTest, FreeParticlesStayInTheWorldWhenTheEmitterMoves) {
    struct Case {
        ParticleSystem::PositionType type;
        float expectedX;  // the first particle's drawn centre after the parent and emitter move
    };
    // The emitter at 100 in a parent at 50; then the parent moves by 1000 and the emitter by
    // 200.
    const Case cases[] = {
        {ParticleSystem::PositionType::Free, 150},
        {ParticleSystem::PositionType::Relative, 1150},
        {ParticleSystem::PositionType::Grouped, 1350},
    };
    // The particle is born at 50 + 100 = 150. Free keeps that point; Relative follows the parent
    // alone, 1050 + 100 = 1150; Grouped follows the parent and the emitter, 1050 + 300 = 1350.
    for (const Case& c : cases) {
        Node* parent = Node::create();
        parent->setPosition(50, 0);
        scene()->addChild(parent);
        ParticleSystemQuad* p = still(1, 60, ParticleSystem::DURATION_INFINITY, 100);
        p->setPositionType(c.type);
        p->setTexture(texture().get());
        p->setPosition(100, 300);
        parent->addChild(p);
        // With a total of 1 the single particle is born before the move, and no later one can
        // appear at the new place.
        frames(2);
        ASSERT_EQ(p->getParticleCount(), 1);
        parent->setPosition(1050, 0);
        p->setPosition(300, 300);
        RecordingRenderer r;
        DrawState root;
        root.renderer = &r;
        // No frame runs between the move and this visit, so the draw itself has to take the new
        // positions into account.
        scene()->visit(root);
        ASSERT_EQ(r.drawn.size(), 4u);
        // Vertices 0 and 3 are opposite corners of the quad, so their mean is its centre.
        const float cx = (r.drawn[0].x + r.drawn[3].x) / 2;
        const float cy = (r.drawn[0].y + r.drawn[3].y) / 2;
        EXPECT_NEAR(cx, c.expectedX, 1e-3) << int(c.type);
        EXPECT_NEAR(cy, 300, 1e-3) << int(c.type);
        parent->removeFromParent();
    }
}

TEST_F(ParticleTest, MotionFollowsSpeedAngleAndGravity) {
    // A thousand a second makes a birth due in the very first frame, and the total of 1 stops it
    // there.
    ParticleSystemQuad* p = still(1, 1000, ParticleSystem::DURATION_INFINITY, 100);
    p->setSpeed(100);
    p->setAngle(90);  // upward
    p->setGravity(Vec2(-20, 0));
    scene()->addChild(p);
    frames(1);
    ASSERT_EQ(p->getParticleCount(), 1);
    frames(60);
    const ParticleSystem::Particle& q = p->getParticles()[0];
    // 61 steps of 1/60: about one second of flight.
    const float t = 61.0f / 60.0f;
    // That is about 101.7 up and 10.3 to the left. The margins take up the difference between
    // adding up steps and the exact formula.
    EXPECT_NEAR(q.offset.y, 100 * t, 1.0);
    EXPECT_NEAR(q.offset.x, -0.5f * 20 * t * t, 0.5);

    // A radial acceleration pushes particles away from where they were born.
    ParticleSystemQuad* r = still(1, 1000, ParticleSystem::DURATION_INFINITY, 100);
    // A particle born exactly on the emitter would have no direction to be pushed in, so the birth
    // is spread along x.
    r->setPosVar(Vec2(10, 0));
    r->setRadialAccel(50);
    scene()->addChild(r);
    frames(1);
    const float start = std::abs(r->getParticles()[0].offset.x);
    frames(60);
    EXPECT_GT(std::abs(r->getParticles()[0].offset.x), start + 20);
}

TEST_F(ParticleTest, SizeSpinAndColourMoveFromStartToEnd) {
    ParticleSystemQuad* same = still(10, 100, ParticleSystem::DURATION_INFINITY, 1);
    same->setStartSizeVar(5);
    ParticleSystemQuad* grow = still(10, 100, ParticleSystem::DURATION_INFINITY, 1);
    grow->setEndSize(60);
    grow->setStartSpin(0);
    grow->setEndSpin(90);
    grow->setStartColor(Color4F{1, 0, 0, 1});
    grow->setEndColor(Color4F{0, 0, 1, 0});
    scene()->addChild(same);
    scene()->addChild(grow);
    // At 100 a second about 16 are due in ten frames, so both systems have reached their total of
    // 10.
    frames(10);
    ASSERT_EQ(same->getParticles().size(), 10u);
    std::vector<float> born;
    for (const auto& q : same->getParticles()) {
        born.push_back(q.size);
    }
    // Now 31 frames have run, so the first particle is about 0.5 s into its life of 1 s and none
    // has died.
    frames(21);
    // Particles are never reordered while none dies.
    for (size_t i = 0; i < born.size(); ++i) {
        EXPECT_FLOAT_EQ(same->getParticles()[i].size, born[i]);
    }
    const auto& g = grow->getParticles()[0];  // half its life gone
    EXPECT_NEAR(g.size, 10 + 50 * 0.5, 1.5);
    EXPECT_NEAR(g.rotation, 45, 2);
    EXPECT_NEAR(g.color.r, 0.5, 0.03);
    EXPECT_NEAR(g.color.b, 0.5, 0.03);
    EXPECT_NEAR(g.color.a, 0.5, 0.03);
}

TEST_F(ParticleTest, SeededRunsRepeat) {
    auto run = [this] {
        // Seeding inside the run makes the second start from the same draws as the first.
        random::seed(42);
        ParticleSystemQuad* p = ParticleSystemQuad::createWithTotalParticles(30);
        p->setDuration(-1);
        p->setEmissionRate(60);
        p->setLife(2);
        p->setLifeVar(1);
        p->setSpeed(50);
        p->setSpeedVar(20);
        p->setAngleVar(180);
        p->setPosVar(Vec2(10, 10));
        scene()->addChild(p);
        frames(20);
        std::vector<float> state;
        for (const auto& q : p->getParticles()) {
            state.insert(state.end(), {q.offset.x, q.offset.y, q.timeToLive});
        }
        // Left in the scene, this system would take random numbers between those of the second
        // run.
        p->removeFromParent();
        return state;
    };
    const auto first = run();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, run());
}

TEST_F(ParticleTest, AllParticlesAreOneDrawCallAndNothingWithoutATexture) {
    ParticleSystemQuad* p = still(100, 6000, ParticleSystem::DURATION_INFINITY, 10);
    p->setBlendAdditive(true);
    scene()->addChild(p);
    frames(1);
    ASSERT_EQ(p->getParticleCount(), 100);
    RecordingRenderer r;
    DrawState root;
    root.renderer = &r;
    scene()->visit(root);
    // The system has 100 particles but no texture yet, so the visit must draw nothing.
    EXPECT_EQ(r.stats().drawCalls, 0u);

    p->setTexture(texture().get());
    p->setOpacity(128);
    scene()->visit(root);
    EXPECT_EQ(r.stats().drawCalls, 1u);
    EXPECT_EQ(r.stats().triangles, 200u);
    EXPECT_EQ(r.lastBlend, BlendMode::Additive);
    // The opacity of 128 lands in the alpha; the white stays at 255 and is not darkened.
    EXPECT_EQ(r.drawn[0].color, (Color4B{255, 255, 255, 128}));
    // A square of the start size around the emitter.
    EXPECT_FLOAT_EQ(r.drawn[3].x - r.drawn[0].x, 10);
    EXPECT_FLOAT_EQ(r.drawn[3].y - r.drawn[0].y, 10);
}

TEST_F(ParticleTest, ParticleFileSetsEveryParameter) {
    // The temporary stream closes at the end of the statement, so the file is complete before
    // create() reads it.
    std::ofstream(dir / "fire.plist") << R"({
      "format": "moonfold-particle-1", "texture": "dot.png",
      "maxParticles": 150, "duration": -1, "emissionRate": 75,
      "gravity": [-10, 5], "speed": 25, "speedVariance": 2,
      "tangentialAccel": 3, "tangentialAccelVariance": 4,
      "radialAccel": 6, "radialAccelVariance": 20,
      "angle": 90, "angleVariance": 11, "sourcePosition": [1, 2], "posVariance": [40, 20],
      "life": 1.0, "lifeVariance": 0.25, "startSize": 20, "startSizeVariance": 1,
      "endSize": -1, "endSizeVariance": 3, "startSpin": 7, "startSpinVariance": 8,
      "endSpin": 9, "endSpinVariance": 10,
      "startColor": [0.2, 0.2, 0.2, 1], "startColorVariance": [0, 0, 0, 0.5],
      "endColor": [0.3, 0.3, 0.3, 0], "endColorVariance": [0, 0, 0, 0.1],
      "additive": true
    })";
    std::vector<uint8_t> px(16, 255);
    ASSERT_TRUE(test::writePng((dir / "dot.png").string(), px, 2, 2));
    ParticleSystemQuad* p = ParticleSystemQuad::create("fire.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTotalParticles(), 150);
    EXPECT_EQ(p->getDuration(), -1);
    EXPECT_EQ(p->getEmissionRate(), 75);
    EXPECT_EQ(p->getGravity(), Vec2(-10, 5));
    EXPECT_EQ(p->getSpeedVar(), 2);
    EXPECT_EQ(p->getTangentialAccel(), 3);
    EXPECT_EQ(p->getTangentialAccelVar(), 4);
    EXPECT_EQ(p->getRadialAccel(), 6);
    EXPECT_EQ(p->getRadialAccelVar(), 20);
    EXPECT_EQ(p->getAngleVar(), 11);
    EXPECT_EQ(p->getSourcePosition(), Vec2(1, 2));
    EXPECT_EQ(p->getPosVar(), Vec2(40, 20));
    EXPECT_EQ(p->getLifeVar(), 0.25f);
    EXPECT_EQ(p->getStartSizeVar(), 1);
    EXPECT_EQ(p->getEndSize(), -1);
    EXPECT_EQ(p->getEndSizeVar(), 3);
    EXPECT_EQ(p->getStartSpin(), 7);
    EXPECT_EQ(p->getStartSpinVar(), 8);
    EXPECT_EQ(p->getEndSpin(), 9);
    EXPECT_EQ(p->getEndSpinVar(), 10);
    EXPECT_EQ(p->getStartColorVar(), (Color4F{0, 0, 0, 0.5f}));
    EXPECT_EQ(p->getEndColor(), (Color4F{0.3f, 0.3f, 0.3f, 0}));
    EXPECT_EQ(p->getEndColorVar(), (Color4F{0, 0, 0, 0.1f}));
    EXPECT_TRUE(p->isBlendAdditive());
    ASSERT_NE(p->getTexture(), nullptr);
    // A picture that failed to load would also leave a texture, the placeholder, so non-null is
    // not enough.
    EXPECT_FALSE(p->getTexture()->isPlaceholder());
    scene()->addChild(p);
    frames(60);
    EXPECT_GT(p->getParticleCount(), 50);
}

TEST_F(ParticleTest, BrokenParticleFilesGiveAnEmptySystemAndALogLine) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
    };
    // In turn: no file, JSON that breaks off, JSON that is no object, and an object without the
    // format key. The last has working numbers, so at 10 a second it would emit within ten frames
    // if the format were ignored.
    const Case cases[] = {
        {"missing.plist", nullptr},
        {"notjson.plist", "{\"format\": \"moonfold-particle-1\", "},
        {"array.plist", "[1, 2]"},
        {"otherformat.plist", "{\"maxParticles\": 10, \"emissionRate\": 10, \"duration\": -1}"},
    };
    for (const Case& c : cases) {
        if (c.text != nullptr) {
            std::ofstream(dir / c.name) << c.text;
        }
        ParticleSystemQuad* p = ParticleSystemQuad::create(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        scene()->addChild(p);
        frames(10);
        EXPECT_EQ(p->getParticleCount(), 0) << c.name;
        EXPECT_FALSE(p->isActive()) << c.name;
        // Counted after the frames, so stepping the empty system may not log again.
        EXPECT_EQ(logsMentioning(c.name), 1) << c.name;
    }
    // A key of the wrong type is reported and read as 0; the rest still works.
    std::ofstream(dir / "badkey.plist")
        << R"({"format": "moonfold-particle-1", "maxParticles": 5, "duration": -1,
               "emissionRate": 60, "life": 9, "speed": "fast", "gravity": [1]})";
    ParticleSystemQuad* p = ParticleSystemQuad::create("badkey.plist");
    EXPECT_EQ(logsMentioning("\"speed\""), 1);
    EXPECT_EQ(logsMentioning("\"gravity\""), 1);
    scene()->addChild(p);
    frames(30);
    // Half a second at 60 a second is 30, capped at 5, and a life of 9 s keeps them all.
    EXPECT_EQ(p->getParticleCount(), 5);
}

}  // namespace
}  // namespace mf
