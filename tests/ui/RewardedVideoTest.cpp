/*
 * Plays rewarded videos through the desktop ad plugin and follows them by the listener's log
 * lines, from loading through showing and rewarding to dismissing. install() sets up the plugin in
 * the mode a test needs, frames() moves time on, and events() returns the listener's lines since
 * the last call. The listener object is shared between most of the tests, so its reward total and
 * failure streak carry over: tests compare with a value read beforehand or end the streak first.
 * One test uses a delegate of its own together with a plugin that just records requests.
 */
#include <rapidjson/document.h>

#include <cmath>

#include "engine/script/StateDump.h"
#include "engine/ui/Button.h"
#include "tests/ui/UiFixture.h"
#include "ui/DesktopAdPlugin.h"
#include "ui/ModelLayer.h"
#include "ui/RewardClip.h"
#include "ui/Settings.h"
#include "ui/UiState.h"

namespace {

using mf::Vec2;

// The clip's 12 seconds at 60 frames a second, 720 frames.
constexpr int kClipFrames = 12 * 60;

class RewardedVideoTest : public mf::test::UiFixture {
protected:
    void TearDown() override {
        // The plugin goes before the fixture takes down the scene its clip may still be in.
        AdPlugin::install(nullptr);
        UiFixture::TearDown();
    }
    DesktopAdPlugin* install(AdMode mode) {
        installDesktopAdPlugin(mode);
        // The load starts without a call to cache(): after these steps a test only has to run two
        // frames for the video to be available.
        AdPlugin::getInstance()->init();
        AdPlugin::getInstance()->setListener(AdDelegate::getInstance());
        return desktopAdPlugin();
    }
    static bool available() { return AdPlugin::getInstance()->isAvailable("video"); }
    std::vector<std::string> events() {
        std::vector<std::string> out = linesStartingWith("AdmobListener:");
        // Clears the whole log and not just the lines returned, so a later logged() cannot find
        // anything from before this call.
        lines.clear();
        return out;
    }
    // A button under everything, covering the screen.
    void putButtonBelow() {
        auto* b = mf::ui::Button::create();
        b->setContentSize(mf::Size(1136, 640));
        b->setAnchorPoint(Vec2(0, 0));
        b->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType) { ++belowTouches; });
        // Order 500 puts the button above ordinary scene content, so the clip has to lie higher
        // still to keep touches from it.
        scene()->addChild(b, 500);
    }
    int belowTouches = 0;
};

const std::string kReceived = "AdmobListener:adViewDidReceiveAd name=video";
const std::string kPresent = "AdmobListener:adViewWillPresentScreen name=video";
const std::string kWillDismiss = "AdmobListener:adViewWillDismissScreen name=video";
const std::string kDidDismiss = "AdmobListener:adViewDidDismissScreen name=video";

TEST_F(RewardedVideoTest, WatchedToTheEndTheClipRewardsOnceThenDismissesAndLoadsAgain) {
    // Asked for between frames, the load belongs to the coming frame and is reported in the
    // one after it.
    DesktopAdPlugin* plugin = install(AdMode::On);
    frames(1);
    EXPECT_FALSE(available());
    EXPECT_TRUE(events().empty());
    frames(1);
    EXPECT_TRUE(available());
    EXPECT_EQ(events(), std::vector<std::string>{kReceived});

    // Earlier tests may have added rewards to the shared delegate, so only the difference counts.
    const int before = AdDelegate::getInstance()->getTotalReward();
    std::vector<std::string> rewards;
    AdDelegate::getInstance()->setRewardCallback(
        [&](const std::string& r) { rewards.push_back(r); });
    putButtonBelow();
    AdPlugin::getInstance()->show("video");
    RewardClip* clip = plugin->getClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getParent(), scene());
    EXPECT_EQ(clip->getContentSize(), mf::Director::getInstance()->getWinSize());
    EXPECT_EQ(events(), std::vector<std::string>{kPresent});
    // Showing uses up the loaded video. Another has to be loaded before the next show.
    EXPECT_FALSE(available());
    frames(1);
    EXPECT_EQ(plays(RewardClip::kSoundTrack), 1);
    // The seconds left are rounded up: after one frame 11.98 s remain and read as 12.
    EXPECT_EQ(clip->secondsLeft(), 12);

    tap(Vec2(568, 320));  // the game below gets nothing while the clip shows
    // With the frame above this makes 718 of 720. The two left are about 0.03 s, which still reads
    // as 1 second.
    frames(kClipFrames - 3);
    EXPECT_EQ(belowTouches, 0);
    EXPECT_EQ(clip->secondsLeft(), 1);
    EXPECT_TRUE(rewards.empty());
    EXPECT_TRUE(plugin->isShowing());

    frames(2);
    EXPECT_FALSE(plugin->isShowing());
    EXPECT_EQ(rewards, std::vector<std::string>{"reward"});
    EXPECT_EQ(AdDelegate::getInstance()->getTotalReward(), before + 1);
    const std::string reward =
        "AdmobListener:reward name=video currency=cards amount=1.000000 total=" +
        std::to_string(before + 1);
    // The reward comes before both dismissal lines, so a handler has been called by the time the
    // game hears that the clip is going.
    EXPECT_EQ(events(), (std::vector<std::string>{reward, kWillDismiss, kDidDismiss}));
    // One frame is enough here, against two after install(), because this load was asked for
    // during a frame and not between two.
    frames(1);
    EXPECT_TRUE(available()) << "cached again when dismissed";
    EXPECT_EQ(events(), std::vector<std::string>{kReceived});
    tap(Vec2(568, 320));
    EXPECT_GT(belowTouches, 0);
}

TEST_F(RewardedVideoTest, ClosingEarlyByButtonOrBackKeyOrLeavingTheSceneGivesNoReward) {
    DesktopAdPlugin* plugin = install(AdMode::On);
    frames(2);
    const int before = AdDelegate::getInstance()->getTotalReward();
    bool rewarded = false;
    AdDelegate::getInstance()->setRewardCallback([&](const std::string&) { rewarded = true; });

    AdPlugin::getInstance()->show("video");
    frames(3 * 60);
    // Drops the line of the show, so the comparison below sees only what closing adds.
    events();
    ASSERT_NE(plugin->getClip(), nullptr);
    mf::ui::Button* close = plugin->getClip()->getCloseButton();
    // A point 32 units in from the button's own corner. The two checks below confirm that it is
    // near the top right of the 1136 x 640 screen.
    const Vec2 at = close->convertToWorldSpace(Vec2(32, 32));
    EXPECT_GT(at.x, 1000);
    EXPECT_GT(at.y, 540);
    tap(at);
    EXPECT_FALSE(plugin->isShowing());
    EXPECT_EQ(events(), (std::vector<std::string>{kWillDismiss, kDidDismiss}));
    EXPECT_TRUE(mf::AudioEngine::activeIds().empty()) << "the sound track stops with the clip";
    // Running on for a whole clip's length shows that no reward arrives late from the closed clip.
    // It also gives the next video time to load for the show below.
    frames(kClipFrames);
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(AdDelegate::getInstance()->getTotalReward(), before);

    // Shown again, the back key closes it: no reward, and the screen below never sees the key.
    int belowKeys = 0;
    auto* keys = mf::EventListenerKeyboard::create();
    keys->onKeyReleased = [&](mf::KeyCode) { ++belowKeys; };
    // Tied to the scene's place in the graph, this listener comes after the clip's, so it gets the
    // key only if the clip lets it pass.
    mf::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keys, scene());
    ASSERT_TRUE(available());
    AdPlugin::getInstance()->show("video");
    frames(60);
    events();
    mf::Director::getInstance()->getEventDispatcher()->keyReleased(mf::KeyCode::Back);
    EXPECT_FALSE(plugin->isShowing());
    EXPECT_EQ(events(), (std::vector<std::string>{kWillDismiss, kDidDismiss}));
    EXPECT_EQ(belowKeys, 0);
    frames(kClipFrames);
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(AdDelegate::getInstance()->getTotalReward(), before);
    mf::Director::getInstance()->getEventDispatcher()->keyReleased(mf::KeyCode::Back);
    EXPECT_EQ(belowKeys, 1) << "with the clip gone the key reaches the screen";
    events();

    // Shown again, then the scene is replaced under it.
    ASSERT_TRUE(available());
    AdPlugin::getInstance()->show("video");
    events();
    // The new scene takes over in the next frame. The clip leaves with the old one and must report
    // its dismissal all the same, or the plugin would go on believing that it is showing.
    mf::Director::getInstance()->replaceScene(mf::Scene::create());
    frames(1);
    EXPECT_FALSE(plugin->isShowing());
    EXPECT_EQ(events(), (std::vector<std::string>{kWillDismiss, kDidDismiss}));
    frames(kClipFrames);
    EXPECT_FALSE(rewarded);
}

TEST_F(RewardedVideoTest, WithAdsOffNoVideoIsEverAvailableAndShowDoesNothing) {
    DesktopAdPlugin* plugin = install(AdMode::Off);
    // An explicit request is ignored as well: it ends in neither a video nor a logged failure.
    AdPlugin::getInstance()->cache("video");
    frames(5);
    EXPECT_FALSE(available());
    AdPlugin::getInstance()->show("video");
    EXPECT_FALSE(plugin->isShowing());
    EXPECT_TRUE(events().empty());
}

// A load that keeps failing is retried after pauses of 1, 2, 4, ... seconds up to a minute,
// and only the first failure of the streak is logged.
TEST_F(RewardedVideoTest, AFailingLoadIsRetriedWithGrowingPausesAndLoggedOncePerStreak) {
    AdDelegate* delegate = AdDelegate::getInstance();
    delegate->adViewDidReceiveAd("video");  // no streak left over from an earlier test
    DesktopAdPlugin* plugin = install(AdMode::Fail);
    const std::string failed =
        "AdmobListener:adViewDidFailToReceiveAdWithError name=video, "
        "msg=every load fails (--ads fail)";
    events();
    std::vector<int> loadFrames;  // frames at which a load was asked for
    bool wasLoading = false;
    // Four minutes at 60 frames a second. The eight pauses checked below add up to 1 + 2 + 4 + 8 +
    // 16 + 32 + 60 + 60 = 183 seconds, so nine loads fit into the 240.
    for (int frame = 0; frame < 4 * 60 * 60; ++frame) {
        // Only the change from idle to loading counts, so a load lasting several frames is noted
        // once.
        if (plugin->isLoading() && !wasLoading) {
            loadFrames.push_back(frame);
        }
        wasLoading = plugin->isLoading();
        frames(1);
    }
    EXPECT_EQ(events(), std::vector<std::string>{failed});
    ASSERT_GE(loadFrames.size(), 9u);
    // Pauses between the loads, in whole seconds.
    std::vector<int> pauses;
    for (size_t i = 1; i < loadFrames.size(); ++i) {
        // The distance between two loads includes the frames the load itself takes. Rounding
        // removes them: 62 frames are 1.03 s and count as 1.
        pauses.push_back(int(std::lround((loadFrames[i] - loadFrames[i - 1]) / 60.0)));
    }
    const std::vector<int> expected = {1, 2, 4, 8, 16, 32, 60, 60};
    EXPECT_EQ(std::vector<int>(pauses.begin(), pauses.begin() + 8), expected);
    // Each load failed and added one to the streak, although only the first was logged.
    EXPECT_EQ(delegate->getFailureStreak(), int(loadFrames.size()));
    EXPECT_FALSE(available());
    AdPlugin::getInstance()->show("video");
    EXPECT_FALSE(plugin->isShowing());

    // A load that succeeds ends the streak: the next failure is logged again.
    delegate->adViewDidReceiveAd("video");
    EXPECT_EQ(delegate->getFailureStreak(), 0);
    events();
    delegate->adViewDidFailToReceiveAdWithError("video", "down");
    delegate->adViewDidFailToReceiveAdWithError("video", "down");
    delegate->adViewDidFailToReceiveAdWithError("banner", "down");  // other names: always logged
    // Three failures, two lines: the second one of the video belongs to a streak already logged.
    EXPECT_EQ(events(), (std::vector<std::string>{
                            "AdmobListener:adViewDidFailToReceiveAdWithError name=video, msg=down",
                            "AdmobListener:adViewDidFailToReceiveAdWithError name=banner, "
                            "msg=down"}));
    // Ends the streak on the shared delegate, so that a later test starts from zero.
    delegate->adViewDidReceiveAd("video");
}

TEST_F(RewardedVideoTest, AShowBeforeTheLoadAndAShowOverAShowDoNothing) {
    DesktopAdPlugin* plugin = install(AdMode::On);
    AdPlugin::getInstance()->show("video");  // loading, not loaded
    EXPECT_FALSE(plugin->isShowing());
    frames(2);
    AdPlugin::getInstance()->show("video");
    RewardClip* first = plugin->getClip();
    ASSERT_NE(first, nullptr);
    // Neither the same name nor another one may replace the running clip.
    AdPlugin::getInstance()->show("video");
    AdPlugin::getInstance()->show("banner");
    EXPECT_EQ(plugin->getClip(), first);
    size_t clips = 0;
    // Counted in the scene itself, because getClip() names a single clip and would not reveal a
    // second one left among the children.
    for (mf::Node* c : scene()->getChildren()) {
        clips += dynamic_cast<RewardClip*>(c) != nullptr;
    }
    EXPECT_EQ(clips, 1u);
    first->close();
}

TEST_F(RewardedVideoTest, TheListenerAddsRewardsCutToWholeNumbersAndCallsOnlyAWaitingHandler) {
    // A delegate of its own starts at zero, so the totals below are exact.
    AdDelegate delegate;
    std::vector<std::string> got;
    delegate.reward("video", "cards", 1.5);
    EXPECT_EQ(delegate.getTotalReward(), 1);
    EXPECT_TRUE(logged("AdmobListener:reward name=video currency=cards amount=1.500000 total=1"));
    delegate.setRewardCallback([&](const std::string& r) { got.push_back(r); });
    delegate.reward("video", "cards", 1.5);
    // Each amount is cut before it is added: 1 + 1 = 2, where cutting the sum of 3.0 would give 3.
    EXPECT_EQ(delegate.getTotalReward(), 2);
    // One entry for two rewards: the first came before a handler was set and is not delivered
    // afterwards.
    EXPECT_EQ(got, std::vector<std::string>{"reward"});

    // A failure of another ad only logs; of the video it asks for the video again a second
    // later; a dismissed video is asked for at once.
    struct Counting : AdPlugin {
        // Points to a list owned by the test, which can then still read it after the plugin has
        // been moved into install().
        std::vector<std::string>* caches = nullptr;
        void init() override {}
        void setListener(AdListener*) override {}
        bool isAvailable(const std::string&) override { return false; }
        void show(const std::string&) override {}
        void cache(const std::string& name) override { caches->push_back(name); }
    };
    std::vector<std::string> caches;
    auto counting = std::make_unique<Counting>();
    counting->caches = &caches;
    AdPlugin::install(std::move(counting));
    delegate.adViewDidFailToReceiveAdWithError("banner", "no fill");
    delegate.adViewWillDismissScreen("banner");
    EXPECT_TRUE(caches.empty());
    EXPECT_TRUE(logged("AdmobListener:adViewDidFailToReceiveAdWithError name=banner, msg=no fill"));
    delegate.adViewDidFailToReceiveAdWithError("video", "no fill");
    delegate.adViewWillDismissScreen("video");
    // This one request is from the dismissal. The one for the failure is still waiting for its
    // second to pass.
    EXPECT_EQ(caches, (std::vector<std::string>{"video"}));
    // 59 frames are 0.98 s, just short of the pause. The two more below make 61, or 1.02 s, and
    // the second request appears.
    frames(59);
    EXPECT_EQ(caches.size(), 1u);
    frames(2);
    EXPECT_EQ(caches, (std::vector<std::string>{"video", "video"}));
}

TEST_F(RewardedVideoTest, TheStateDumpListsTheVideoAndTheOpenModalLayers) {
    registerUiStateDump();
    install(AdMode::On);
    // Two frames for the load, without which show() below would do nothing.
    frames(2);
    auto* hidden = ModelLayer::create();
    scene()->addChild(hidden, -1);  // behind the button: it still takes the touches it is offered
    hidden->setVisible(false);
    auto* btn = SettingBtn::create();
    btn->setPosition(50, 50);
    scene()->addChild(btn);
    frames(1);
    // Opens the settings dialog, the second modal layer expected in the dump. The tap reaches the
    // button because the hidden layer lies behind it.
    tap(Vec2(50, 50));
    AdPlugin::getInstance()->show("video");

    rapidjson::Document d;
    d.Parse(mf::StateDump::toJson().c_str());
    ASSERT_FALSE(d.HasParseError());
    const auto& video = d["rewardedVideo"];
    EXPECT_FALSE(video["available"].GetBool());
    EXPECT_TRUE(video["showing"].GetBool());
    EXPECT_EQ(video["totalReward"].GetInt(), AdDelegate::getInstance()->getTotalReward());

    const auto& layers = d["modalLayers"];
    // The running clip is not in this list: it is reported under "rewardedVideo" only.
    ASSERT_EQ(layers.Size(), 2u);
    // A plain layer has no kind. It is listed although hidden, because it still takes touches.
    EXPECT_TRUE(layers[0]["kind"].IsNull());
    EXPECT_TRUE(layers[0]["hidden"].GetBool());
    EXPECT_STREQ(layers[1]["kind"].GetString(), "SettingNode");
    EXPECT_FALSE(layers[1]["hidden"].GetBool());
    // Given as x, y, width and height, so the dialog spans x 70 to 530 and y 0 to 96.
    const auto& rect = layers[1]["rect"];
    ASSERT_EQ(rect.Size(), 4u);
    EXPECT_EQ(rect[0].GetDouble(), 70);
    EXPECT_EQ(rect[1].GetDouble(), 0);
    EXPECT_EQ(rect[2].GetDouble(), 460);
    EXPECT_EQ(rect[3].GetDouble(), 96);

    ASSERT_NE(desktopAdPlugin()->getClip(), nullptr);
    desktopAdPlugin()->getClip()->close();
    // The providers were registered for the whole process, so they are removed for the sake of
    // later tests.
    mf::StateDump::removeProvider("rewardedVideo");
    mf::StateDump::removeProvider("modalLayers");
}

}  // namespace
