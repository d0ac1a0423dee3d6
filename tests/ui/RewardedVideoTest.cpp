#include <rapidjson/document.h>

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

constexpr int kClipFrames = 12 * 60;

class RewardedVideoTest : public mf::test::UiFixture {
protected:
    void TearDown() override {
        AdPlugin::install(nullptr);
        UiFixture::TearDown();
    }
    DesktopAdPlugin* install(AdMode mode) {
        installDesktopAdPlugin(mode);
        AdPlugin::getInstance()->init();
        AdPlugin::getInstance()->setListener(AdDelegate::getInstance());
        return desktopAdPlugin();
    }
    static bool available() { return AdPlugin::getInstance()->isAvailable("video"); }
    std::vector<std::string> events() {
        std::vector<std::string> out = linesStartingWith("AdmobListener:");
        lines.clear();
        return out;
    }
    // A button under everything, covering the screen.
    void putButtonBelow() {
        auto* b = mf::ui::Button::create();
        b->setContentSize(mf::Size(1136, 640));
        b->setAnchorPoint(Vec2(0, 0));
        b->addTouchEventListener([this](mf::Ref*, mf::ui::TouchEventType) { ++belowTouches; });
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
    EXPECT_FALSE(available());
    frames(1);
    EXPECT_EQ(plays(RewardClip::kSoundTrack), 1);
    EXPECT_EQ(clip->secondsLeft(), 12);

    tap(Vec2(568, 320));  // the game below gets nothing while the clip shows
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
    EXPECT_EQ(events(), (std::vector<std::string>{reward, kWillDismiss, kDidDismiss}));
    frames(1);
    EXPECT_TRUE(available()) << "cached again when dismissed";
    EXPECT_EQ(events(), std::vector<std::string>{kReceived});
    tap(Vec2(568, 320));
    EXPECT_GT(belowTouches, 0);
}

TEST_F(RewardedVideoTest, ClosingEarlyOrLeavingTheSceneGivesNoRewardOnlyTheDismissEvents) {
    DesktopAdPlugin* plugin = install(AdMode::On);
    frames(2);
    const int before = AdDelegate::getInstance()->getTotalReward();
    bool rewarded = false;
    AdDelegate::getInstance()->setRewardCallback([&](const std::string&) { rewarded = true; });

    AdPlugin::getInstance()->show("video");
    frames(3 * 60);
    events();
    ASSERT_NE(plugin->getClip(), nullptr);
    mf::ui::Button* close = plugin->getClip()->getCloseButton();
    const Vec2 at = close->convertToWorldSpace(Vec2(32, 32));
    EXPECT_GT(at.x, 1000);
    EXPECT_GT(at.y, 540);
    tap(at);
    EXPECT_FALSE(plugin->isShowing());
    EXPECT_EQ(events(), (std::vector<std::string>{kWillDismiss, kDidDismiss}));
    EXPECT_TRUE(mf::AudioEngine::activeIds().empty()) << "the sound track stops with the clip";
    frames(kClipFrames);
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(AdDelegate::getInstance()->getTotalReward(), before);

    // Shown again, then the scene is replaced under it.
    ASSERT_TRUE(available());
    AdPlugin::getInstance()->show("video");
    events();
    mf::Director::getInstance()->replaceScene(mf::Scene::create());
    frames(1);
    EXPECT_FALSE(plugin->isShowing());
    EXPECT_EQ(events(), (std::vector<std::string>{kWillDismiss, kDidDismiss}));
    frames(kClipFrames);
    EXPECT_FALSE(rewarded);
}

TEST_F(RewardedVideoTest, WithAdsOffNoVideoIsEverAvailableAndShowDoesNothing) {
    DesktopAdPlugin* plugin = install(AdMode::Off);
    AdPlugin::getInstance()->cache("video");
    frames(5);
    EXPECT_FALSE(available());
    AdPlugin::getInstance()->show("video");
    EXPECT_FALSE(plugin->isShowing());
    EXPECT_TRUE(events().empty());
}

TEST_F(RewardedVideoTest, AFailingLoadIsRetriedOncePerFrameAndNeverWithinOne) {
    DesktopAdPlugin* plugin = install(AdMode::Fail);
    const std::string failed =
        "AdmobListener:adViewDidFailToReceiveAdWithError name=video, "
        "msg=every load fails (--ads fail)";
    frames(1);
    EXPECT_TRUE(events().empty());
    for (int frame = 1; frame <= 5; ++frame) {
        frames(1);
        EXPECT_EQ(events(), std::vector<std::string>{failed}) << "frame " << frame;
        EXPECT_TRUE(plugin->isLoading()) << "the listener asked again at once";
    }
    EXPECT_FALSE(available());
    AdPlugin::getInstance()->show("video");
    EXPECT_FALSE(plugin->isShowing());
    frames(1);
    EXPECT_EQ(events(), std::vector<std::string>{failed});
}

TEST_F(RewardedVideoTest, AShowBeforeTheLoadAndAShowOverAShowDoNothing) {
    DesktopAdPlugin* plugin = install(AdMode::On);
    AdPlugin::getInstance()->show("video");  // loading, not loaded
    EXPECT_FALSE(plugin->isShowing());
    frames(2);
    AdPlugin::getInstance()->show("video");
    RewardClip* first = plugin->getClip();
    ASSERT_NE(first, nullptr);
    AdPlugin::getInstance()->show("video");
    AdPlugin::getInstance()->show("banner");
    EXPECT_EQ(plugin->getClip(), first);
    size_t clips = 0;
    for (mf::Node* c : scene()->getChildren()) {
        clips += dynamic_cast<RewardClip*>(c) != nullptr;
    }
    EXPECT_EQ(clips, 1u);
    first->close();
}

TEST_F(RewardedVideoTest, TheListenerAddsRewardsCutToWholeNumbersAndCallsOnlyAWaitingHandler) {
    AdDelegate delegate;
    std::vector<std::string> got;
    delegate.reward("video", "cards", 1.5);
    EXPECT_EQ(delegate.getTotalReward(), 1);
    EXPECT_TRUE(logged("AdmobListener:reward name=video currency=cards amount=1.500000 total=1"));
    delegate.setRewardCallback([&](const std::string& r) { got.push_back(r); });
    delegate.reward("video", "cards", 1.5);
    EXPECT_EQ(delegate.getTotalReward(), 2);
    EXPECT_EQ(got, std::vector<std::string>{"reward"});

    // A failure of another ad only logs; of the video it asks for the video again.
    struct Counting : AdPlugin {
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
    EXPECT_EQ(caches, (std::vector<std::string>{"video", "video"}));
}

TEST_F(RewardedVideoTest, TheStateDumpListsTheVideoAndTheOpenModalLayers) {
    registerUiStateDump();
    install(AdMode::On);
    frames(2);
    auto* hidden = ModelLayer::create();
    scene()->addChild(hidden, -1);  // behind the button: it still takes the touches it is offered
    hidden->setVisible(false);
    auto* btn = SettingBtn::create();
    btn->setPosition(50, 50);
    scene()->addChild(btn);
    frames(1);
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
    ASSERT_EQ(layers.Size(), 2u);
    EXPECT_TRUE(layers[0]["kind"].IsNull());
    EXPECT_TRUE(layers[0]["hidden"].GetBool());
    EXPECT_STREQ(layers[1]["kind"].GetString(), "SettingNode");
    EXPECT_FALSE(layers[1]["hidden"].GetBool());
    const auto& rect = layers[1]["rect"];
    ASSERT_EQ(rect.Size(), 4u);
    EXPECT_EQ(rect[0].GetDouble(), 70);
    EXPECT_EQ(rect[1].GetDouble(), 0);
    EXPECT_EQ(rect[2].GetDouble(), 280);
    EXPECT_EQ(rect[3].GetDouble(), 96);

    ASSERT_NE(desktopAdPlugin()->getClip(), nullptr);
    desktopAdPlugin()->getClip()->close();
    mf::StateDump::removeProvider("rewardedVideo");
    mf::StateDump::removeProvider("modalLayers");
}

}  // namespace
