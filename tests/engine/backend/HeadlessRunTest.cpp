/*
 * Runs the program's entry point without a window and checks what a scripted run does: frame
 * timing, input, exit codes, state dumps and screenshots. A test gives the app a function that
 * fills the scene, writes a script into a folder of its own and calls run(), which returns the
 * exit code once the game is over. Results come back through variables captured by the scene's
 * callbacks or through files the script wrote. Director, clock, state providers and writable path
 * are shared by the whole process, so what a run changes has to be undone before the next test.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "engine/backend/headless/HeadlessRuntime.h"
#include "engine/backend/headless/RunMain.h"
#include "engine/base/Application.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/script/StateDump.h"
#include "tests/engine/backend/PngTestUtil.h"

namespace mf {
namespace {

namespace fs = std::filesystem;

// A game that builds one scene through a function of the test.
class ScriptedApp : public Application {
public:
    // Called while the app launches, before the scene runs; may be left empty for a bare scene.
    std::function<void(Scene*)> build;
    bool launched = false;

    bool applicationDidFinishLaunching() override {
        launched = true;
        Director* d = Director::getInstance();
        // A view that is already set is kept, since it carries the frame size of the run.
        if (d->getRenderView() == nullptr) {
            d->setRenderView(RenderView::create("test"));
        }
        d->getRenderView()->setDesignResolutionSize(1136, 640, ResolutionPolicy::ExactFit);
        Scene* scene = Scene::create();
        scene->setName("TestScene");
        if (build) {
            build(scene);
        }
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id keep tests that run side by side out of each other's folders.
        _dir = fs::path(::testing::TempDir()) /
               (std::string("headless-") + info->name() + "-" + std::to_string(getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        _previousWritable = FileUtils::getInstance()->getWritablePath();
    }
    void TearDown() override {
        // The clock and the provider are global. Both are reset after every test, whether or not
        // it used them, so that none leaks into the next.
        clock::pin(std::nullopt);
        StateDump::removeProvider("test");
        FileUtils::getInstance()->setWritablePath(_previousWritable);
        fs::remove_all(_dir);
    }

    // Gives a path only; the file need not exist.
    std::string file(const std::string& name) const { return (_dir / name).string(); }
    // The name is fixed, so a second call in a test overwrites the first script.
    std::string writeScript(const std::string& text) const {
        const std::string p = file("script.txt");
        FileUtils::writeFileAtomically(p, text);
        return p;
    }
    // Runs the program's entry with these arguments after the program name.
    int run(ScriptedApp& app, std::vector<std::string> args) {
        args.insert(args.begin(), "moonfold");
        args.push_back("--data-dir");
        args.push_back(_dir.string());
        // Pointers are taken only after the last string has been added: growing `args` later could
        // move the strings and leave argv dangling.
        std::vector<const char*> argv;
        for (const std::string& a : args) {
            argv.push_back(a.c_str());
        }
        OptionParser parser;
        return runMain(int(argv.size()), argv.data(), app, parser);
    }

    fs::path _dir;
    std::string _previousWritable;
};

TEST_F(HeadlessRun, FramesAreSixtiethsOfASecondOnAVirtualClock) {
    ScriptedApp app;
    std::vector<float> dts;
    app.build = [&](Scene* scene) {
        scene->schedule([&](float dt) { dts.push_back(dt); }, 0, "count");
    };
    // At 60 frames a second, 2 s and 0.5 s are 120 + 30 = 150 frames.
    ASSERT_EQ(run(app, {"--headless", "--script", writeScript("wait 2\nwait 0.5\nquit\n")}), 0);
    // 150 frames of waiting, then the frame in which the script quits.
    ASSERT_EQ(dts.size(), 151u);
    for (float dt : dts) {
        ASSERT_FLOAT_EQ(dt, kHeadlessFrame);
    }
    // The run left nothing behind for the next one.
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_EQ(Director::getInstance()->getRenderView(), nullptr);
    EXPECT_FALSE(Director::getInstance()->isEnding());
}

TEST_F(HeadlessRun, WithoutAScriptItRunsOneSecond) {
    ScriptedApp app;
    int frames = 0;
    app.build = [&](Scene* scene) { scene->schedule([&](float) { ++frames; }, 0, "count"); };
    ASSERT_EQ(run(app, {"--headless"}), 0);
    // 60 frames make the second, and one more is the frame in which the run ends.
    EXPECT_EQ(frames, 61);
}

// One touch callback as the listener saw it: 'b' began, 'm' moved or 'e' ended, the place in
// design points, and the director's frame count, which shows how the steps are spread over frames.
struct TouchRecord {
    char phase;
    int id;
    Vec2 at;
    unsigned frame;
};

TEST_F(HeadlessRun, ScriptedTouchesAndKeysReachListenersAtDesignPoints) {
    ScriptedApp app;
    std::vector<TouchRecord> touches;
    std::vector<std::pair<char, KeyCode>> keys;
    app.build = [&](Scene* scene) {
        auto* l = EventListenerTouchOneByOne::create();
        auto record = [&](char phase) {
            // This callback is called long after `record` has returned, so it copies `phase` and
            // refers only to `touches`, which lives as long as the test.
            return [&touches, phase](Touch* t) {
                touches.push_back({phase, t->getId(), t->getLocation(),
                                   Director::getInstance()->getTotalFrames()});
            };
        };
        l->onTouchBegan = [r = record('b')](Touch* t) {
            r(t);
            return true;
        };
        l->onTouchMoved = record('m');
        l->onTouchEnded = record('e');
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            l, scene);
        auto* k = EventListenerKeyboard::create();
        k->onKeyPressed = [&](KeyCode c) { keys.emplace_back('p', c); };
        k->onKeyReleased = [&](KeyCode c) { keys.emplace_back('r', c); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(k, 1);
    };
    // The frame is a quarter of the design area: script points are design points regardless.
    const std::string script =
        "tap 100 200\n"
        "press 5 6\nmove 7 8\nrelease 9 10\n"
        "drag 10 20 110 620 0.05\n"
        "move 1 1\n"  // no touch down: ignored
        "key back\n"
        "key H\n"
        "button x\n";
    ASSERT_EQ(run(app, {"--headless", "--frame", "568x320", "--script", writeScript(script)}), 0);

    // The drag's 0.05 s are 3 frames, so each move adds a third of (100, 600): from (10, 20) to
    // (43.333, 220), (76.667, 420) and (110, 620). The release then repeats the last point in a
    // frame of its own.
    const std::vector<std::pair<char, Vec2>> expected = {
        {'b', {100, 200}}, {'e', {100, 200}},                      // tap
        {'b', {5, 6}},     {'m', {7, 8}},         {'e', {9, 10}},  // press, move, release
        {'b', {10, 20}},   {'m', {43.333f, 220}}, {'m', {76.667f, 420}},
        {'m', {110, 620}}, {'e', {110, 620}},  // drag over 3 frames
    };
    // Ten records; the move without a touch would make it eleven.
    ASSERT_EQ(touches.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(touches[i].phase, expected[i].first) << i;
        // The tolerance covers the thirds, which are written with three decimals above.
        EXPECT_NEAR(touches[i].at.x, expected[i].second.x, 0.01) << i;
        EXPECT_NEAR(touches[i].at.y, expected[i].second.y, 0.01) << i;
        EXPECT_EQ(touches[i].id, 0);
        if (i > 0) {
            // Every scripted input step takes a frame of its own.
            EXPECT_EQ(touches[i].frame, touches[i - 1].frame + 1) << i;
        }
    }
    // A key line gives a press and a release. The controller's x button arrives as the D key.
    const std::vector<std::pair<char, KeyCode>> expectedKeys = {
        {'p', KeyCode::Back}, {'r', KeyCode::Back}, {'p', KeyCode('H')},
        {'r', KeyCode('H')},  {'p', KeyCode('D')},  {'r', KeyCode('D')},
    };
    EXPECT_EQ(keys, expectedKeys);
}

TEST_F(HeadlessRun, BadScriptExitsWithTwoBeforeTheGameStarts) {
    ScriptedApp app;
    // The first line is valid and the second lacks a coordinate. That `launched` stays false shows
    // the whole script is checked before the game starts, not line by line as it plays.
    EXPECT_EQ(run(app, {"--headless", "--script", writeScript("wait 1\ntap 1\n")}), 2);
    EXPECT_FALSE(app.launched);
    EXPECT_EQ(run(app, {"--headless", "--script", file("missing.txt")}), 2);
    EXPECT_FALSE(app.launched);
    // A frame size needs both width and height, as in 568x320.
    EXPECT_EQ(run(app, {"--headless", "--frame", "12"}), 2);
    EXPECT_FALSE(app.launched);
}

// A scene laid out by the shared generator and the clock, so that the dump depends on both.
void buildRandomScene(Scene* scene) {
    // Only the positions depend on the seed, the rest follows from i. Node 1, for example, has tag
    // 1, is hidden and gets z 5 - 1 = 4.
    for (int i = 0; i < 5; ++i) {
        Node* n = Node::create();
        n->setName("n" + std::to_string(i));
        n->setTag(i);
        n->setPosition(float(random::fraction() * 1136), float(random::fraction() * 640));
        n->setVisible(i % 2 == 0);
        n->setLocalZOrder(5 - i);
        scene->addChild(n);
        // An unnamed child gives the dump a second level to show.
        n->addChild(Node::create());
    }
    // The callback captures nothing, so it does not matter that it stays registered after the
    // scene is gone; the fixture removes it by name.
    StateDump::addProvider("test", [](StateDump::Writer& w) {
        w.StartObject();
        w.Key("now");
        w.Int64(clock::nowSeconds());
        w.EndObject();
    });
}

TEST_F(HeadlessRun, StateDumpIsTheSameForTheSameScriptSeedAndClock) {
    // Two dumps a run: the second shows that equal runs stay equal as more frames pass.
    const std::string script = writeScript("wait 0.25\ntap 500 300\nstate " + file("a.json") +
                                           "\nwait 0.1\nstate " + file("b.json") + "\n");
    std::string dumps[3], later[3];
    // Runs 0 and 1 must agree to the byte; run 2 differs from them in the seed alone.
    const char* seeds[3] = {"7", "7", "8"};
    for (int i = 0; i < 3; ++i) {
        ScriptedApp app;
        app.build = buildRandomScene;
        ASSERT_EQ(
            run(app, {"--headless", "--seed", seeds[i], "--clock", "1234567", "--script", script}),
            0);
        ASSERT_TRUE(FileUtils::readFile(file("a.json"), dumps[i]));
        ASSERT_TRUE(FileUtils::readFile(file("b.json"), later[i]));
        // Otherwise the next run could pass on a file left over from this one.
        fs::remove(file("a.json"));
        fs::remove(file("b.json"));
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    EXPECT_EQ(later[0], later[1]);
    EXPECT_NE(dumps[0], dumps[2]);

    rapidjson::Document d;
    ASSERT_FALSE(d.Parse(dumps[0].c_str()).HasParseError()) << dumps[0];
    EXPECT_STREQ(d["scene"].GetString(), "TestScene");
    // 15 frames of waiting and two of the tap: the dump shows the 18th frame.
    EXPECT_EQ(d["frame"].GetUint(), 18u);
    const auto& tree = d["tree"];
    EXPECT_STREQ(tree["type"].GetString(), "Scene");
    ASSERT_EQ(tree["children"].Size(), 5u);
    const rapidjson::Value* found = nullptr;
    // Found by name, because the children need not be listed in the order they were added: z falls
    // from 5 to 1 as i grows.
    for (const auto& child : tree["children"].GetArray()) {
        if (std::string(child["name"].GetString()) == "n1") {
            found = &child;
        }
    }
    ASSERT_NE(found, nullptr);
    const auto& n1 = *found;
    EXPECT_STREQ(n1["name"].GetString(), "n1");
    EXPECT_EQ(n1["tag"].GetInt(), 1);
    EXPECT_FALSE(n1["visible"].GetBool());
    EXPECT_EQ(n1["z"].GetInt(), 4);
    EXPECT_TRUE(n1["x"].IsNumber());
    EXPECT_TRUE(n1["y"].IsNumber());
    EXPECT_EQ(n1["children"].Size(), 1u);
    // The number given with --clock comes back through the provider.
    EXPECT_EQ(d["test"]["now"].GetInt64(), 1234567);

    rapidjson::Document b;
    ASSERT_FALSE(b.Parse(later[2].c_str()).HasParseError());
    EXPECT_EQ(b["frame"].GetUint(), 25u);  // wait 0.1 is 6 frames, the dump one more
}

TEST_F(HeadlessRun, ScreenshotsHoldTheDrawnPixels) {
    ScriptedApp app;
    app.build = [](Scene* scene) {
        // 568 of 1136 design units are half the width, so the layer's edge falls at pixel 160 of
        // 320.
        LayerColor* l = LayerColor::create(Color4B{200, 40, 10, 255}, 568, 640);
        scene->addChild(l);  // the left half of the design area
    };
    const std::string shot = file("shot.png");
    const std::string end = file("end.png");
    // One run makes both pictures: the script takes shot.png on its way and the option supplies
    // end.png. The scene does not change, so the same checks fit both.
    ASSERT_EQ(run(app, {"--headless", "--frame", "320x200", "--screenshot", end, "--script",
                        writeScript("wait 0.1\nscreenshot " + shot + "\n")}),
              0);
    ASSERT_TRUE(fs::exists(shot));
    ASSERT_TRUE(fs::exists(end));
    for (const std::string& path : {shot, end}) {
        testing::Image image;
        ASSERT_TRUE(testing::readPng(path, image)) << path;
        ASSERT_EQ(image.width, 320);
        ASSERT_EQ(image.height, 200);
        // Columns 80 and 240 are the middles of the two halves, far from the edge at 160, so its
        // exact rounding does not matter.
        const uint8_t* left = image.at(80, 100);
        const uint8_t* right = image.at(240, 100);
        EXPECT_EQ(left[0], 200);
        EXPECT_EQ(left[1], 40);
        EXPECT_EQ(left[2], 10);
        // Nothing is drawn on this side, so the background has to be black.
        EXPECT_EQ(right[0], 0);
        EXPECT_EQ(right[1], 0);
        EXPECT_EQ(right[2], 0);
    }
}

}  // namespace
}  // namespace mf
