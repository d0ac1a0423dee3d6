/*
 * Plays the timeline of dialog.csb on the tree built from the same document and checks values,
 * easing, events and playback. The fixture runs the timeline as an action on the root; the
 * playback tests then jump to a frame or start playing, let engine frames pass with frames(n), and
 * read the nodes and the recorded events. One engine frame moves the timeline by one of its own,
 * so the expected positions can be counted by hand.
 */
#include "engine/layout/Timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/layout/LayoutLoader.h"
#include "tests/engine/ui/UiTestFixture.h"

using namespace mf;

namespace {

class TimelineTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = LayoutLoader::createNode("dialog.csb");
        scene->addChild(root);
        star = root->findDescendant("star");
        odd = root->findDescendant("odd");
        timeline = LayoutLoader::createTimeline("dialog.csb");
        timeline->setFrameEventCallFunc(
            [this](const std::string& name, int frame) { fired.emplace_back(name, frame); });
        root->runAction(timeline);
    }
    size_t firedCount(const std::string& name) const {
        return static_cast<size_t>(std::count_if(fired.begin(), fired.end(),
                                                 [&](const auto& e) { return e.first == name; }));
    }

    Node* root = nullptr;
    Node* star = nullptr;
    Node* odd = nullptr;
    Timeline* timeline = nullptr;
    // Events in the order they fired, with the frame reported. Nothing clears it within a test, so
    // counts add up over several plays.
    std::vector<std::pair<std::string, int>> fired;
};

}  // namespace

TEST_F(TimelineTest, ValuesAtAFrameFollowTheKeysAndTheirEasing) {
    // Sine-out halfway is sin(pi/4), about 0.707, so at frame 30, midway between the keys at 20
    // and 40, the scale is about 1.707.
    const float sineOutHalf = std::sin(std::numbers::pi_v<float> / 4);
    const struct {
        int frame;
        float scale;      // "star": linear 0 to 1 over 0..20, sine-out 1 to 2 over 20..40
        float oddX;       // "odd": stepped 0 until frame 30, then 10
        bool visible;     // "star": stepped false, true from frame 10
        uint8_t opacity;  // the root: linear 0 to 255 over 0..60
    } cases[] = {
        {0, 0, 0, false, 0},
        {10, 0.5f, 0, true, 43},
        {20, 1, 0, true, 85},
        {29, 1.0f + std::sin(std::numbers::pi_v<float> * 9 / 40), 0, true, 123},
        {30, 1 + sineOutHalf, 10, true, 128},
        {40, 2, 10, true, 170},
        {60, 2, 10, true, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        timeline->gotoFrameAndPause(c.frame);
        EXPECT_EQ(timeline->getCurrentFrame(), c.frame);
        EXPECT_NEAR(star->getScaleX(), c.scale, 1e-4f);
        EXPECT_NEAR(star->getScaleY(), c.scale, 1e-4f);
        EXPECT_FLOAT_EQ(odd->getPositionX(), c.oddX);
        EXPECT_EQ(star->isVisible(), c.visible);
        // Opacity is 255 * frame / 60 rounded to the nearest whole number, halves upward: frame 10
        // gives 42.5 and so 43, frame 29 gives 123.25 and so 123.
        EXPECT_EQ(root->getOpacity(), c.opacity);
    }
    frames(30);  // paused: nothing moves, no event
    EXPECT_EQ(timeline->getCurrentFrame(), 60);
    // Jumping fires no events either, though frames 0 and 30, where "start" and "bounce" lie, were
    // both visited.
    EXPECT_TRUE(fired.empty());
}

TEST_F(TimelineTest, EasingsMeetTheirEnds) {
    using E = TimelineData::Ease;
    for (E e : {E::Linear, E::SineIn, E::SineOut, E::SineInOut, E::BackOut, E::BounceOut}) {
        EXPECT_NEAR(TimelineData::ease(e, 0), 0, 1e-6f);
        EXPECT_NEAR(TimelineData::ease(e, 1), 1, 1e-6f);
    }
    EXPECT_GT(TimelineData::ease(E::BackOut, 0.7f), 1.0f);  // overshoots
    EXPECT_NEAR(TimelineData::ease(E::SineIn, 0.5f), 1 - std::cos(std::numbers::pi_v<float> / 4),
                1e-6f);
    // The second arc of the usual bounce curve: 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.015625 +
    // 0.75.
    EXPECT_NEAR(TimelineData::ease(E::BounceOut, 0.5f), 0.765625f, 1e-5f);
    EXPECT_EQ(TimelineData::ease(E::Step, 0.99f), 0.0f);
}

TEST_F(TimelineTest, ASinglePlayRunsToTheLastFrameAndRestsThere) {
    timeline->gotoFrameAndPlay(0, false);
    EXPECT_TRUE(timeline->isPlaying());
    frames(30);
    EXPECT_EQ(timeline->getCurrentFrame(), 30);
    EXPECT_FLOAT_EQ(odd->getPositionX(), 10);
    frames(60);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 60);
    EXPECT_EQ(root->getOpacity(), 255);
    // It stays on its node and can be played again.
    EXPECT_EQ(Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(root),
              1u);
    EXPECT_EQ(firedCount("bounce"), 1u);
    EXPECT_EQ(firedCount("start"), 1u);
    EXPECT_EQ(fired.front(), (std::pair<std::string, int>("start", 0)));
    timeline->gotoFrameAndPlay(0, false);
    frames(70);
    EXPECT_EQ(firedCount("bounce"), 2u);
}

TEST_F(TimelineTest, ALoopNeverEndsAndFiresEachEventOncePerPass) {
    timeline->gotoFrameAndPlay(0, true);
    frames(170);  // passes: 0..60, 60..120, 120..170
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_NEAR(timeline->getCurrentFrame(), 50, 1);
    // "bounce" comes after 30, 90 and 150 frames of play, "start" after 0, 60 and 120. Wrapping
    // from the last frame to the first must fire the start event once, not twice.
    EXPECT_EQ(firedCount("bounce"), 3u);
    EXPECT_EQ(firedCount("start"), 3u);
    for (const auto& [name, frame] : fired) {
        EXPECT_EQ(frame, name == "bounce" ? 30 : 0);
    }
}

TEST_F(TimelineTest, PlayBetweenTwoFramesPauseAndResume) {
    timeline->gotoFrameAndPlay(10, 20, true);
    frames(25);  // 10..20 twice and a half
    EXPECT_GE(timeline->getCurrentFrame(), 10);
    EXPECT_LE(timeline->getCurrentFrame(), 20);
    EXPECT_TRUE(fired.empty());  // neither event lies in 10..20
    timeline->pause();
    const int at = timeline->getCurrentFrame();
    frames(10);
    EXPECT_EQ(timeline->getCurrentFrame(), at);
    timeline->resume();
    frames(3);
    // Three frames cannot bring a ten-frame loop back to where it stood, so an unchanged frame
    // would mean it is still paused.
    EXPECT_NE(timeline->getCurrentFrame(), at);
}

TEST_F(TimelineTest, AnEventHandlerMayRestartOrRemoveTheTimeline) {
    int restarts = 0;
    timeline->setFrameEventCallFunc([&](const std::string& name, int) {
        // Counts each bounce but restarts on the first two only: 30 + 30 + 60 frames of play, well
        // within the 200 given.
        if (name == "bounce" && ++restarts < 3) {
            timeline->gotoFrameAndPlay(0, false);
        }
    });
    timeline->gotoFrameAndPlay(0, false);
    frames(200);
    EXPECT_EQ(restarts, 3);
    EXPECT_FALSE(timeline->isPlaying());

    // "start" fires as play begins, and its handler takes the node out of the scene while the
    // node's own timeline is being stepped. Only the scene is looked at afterwards, since root and
    // timeline may not outlive the removal.
    timeline->setFrameEventCallFunc([&](const std::string&, int) { root->removeFromParent(); });
    timeline->gotoFrameAndPlay(0, true);
    frames(5);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(TimelineTest, AClonePlaysOnItsOwn) {
    Timeline* copy = timeline->clone();
    EXPECT_EQ(copy->getDuration(), 60);
    Node* other = LayoutLoader::createNode("dialog.csb");
    scene->addChild(other);
    other->runAction(copy);
    // Different frames on two trees: a star at 2 on one and 0.5 on the other means each timeline
    // drives the tree it runs on and keeps its own position.
    copy->gotoFrameAndPause(40);
    timeline->gotoFrameAndPause(10);
    EXPECT_FLOAT_EQ(other->findDescendant("star")->getScaleX(), 2);
    EXPECT_FLOAT_EQ(star->getScaleX(), 0.5f);
}

TEST_F(TimelineTest, AFrameChosenBeforeRunningIsShownWhenItStarts) {
    Node* other = LayoutLoader::createNode("dialog.csb");
    scene->addChild(other);
    Timeline* t = LayoutLoader::createTimeline("dialog.csb");
    // No node is attached yet, so the frame has to be kept and applied by runAction; the check
    // follows with no engine frame between.
    t->gotoFrameAndPause(40);
    other->runAction(t);
    EXPECT_FLOAT_EQ(other->findDescendant("star")->getScaleX(), 2);
}

TEST_F(TimelineTest, MissingTimelinesAndNodesAreLoggedAndHarmless) {
    logs.clear();
    Timeline* none = LayoutLoader::createTimeline("no/such.csb");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getDuration(), 0);
    EXPECT_EQ(countLogs("no/such.csb"), 1u);
    Timeline* bare = LayoutLoader::createTimelineFromString(
        R"({"format": "moonfold-layout-1", "root": {}})", "bare.csb");
    EXPECT_EQ(countLogs("bare.csb has no timeline"), 1u);
    Timeline* lost = LayoutLoader::createTimelineFromString(
        R"({"format": "moonfold-layout-1", "root": {}, "timeline": {"duration": 10,
            "tracks": [{"node": "ghost", "property": "scale",
                        "keys": [{"frame": 0, "value": [2, 2]}]},
                       {"node": "", "property": "rotation", "keys": [{"frame": 0, "value": 45}]},
                       {"node": "", "property": "spin", "keys": []}]}})",
        "lost.csb");
    EXPECT_EQ(countLogs("unknown timeline property \"spin\""), 1u);
    Node* n = Node::create();
    scene->addChild(n);
    for (Timeline* t : {none, bare, lost}) {
        n->runAction(t);
        // `none` has a duration of 0, so looping it must not hang on a pass without length.
        t->gotoFrameAndPlay(0, true);
    }
    // A track's node can only be looked up in the tree the timeline runs on, so this line is due
    // once it runs; starting play must not repeat it.
    EXPECT_EQ(countLogs("\"ghost\""), 1u);
    frames(20);
    // The two bad tracks in `lost` do not stop the rotation track between them.
    EXPECT_EQ(n->getRotation(), 45);
}
