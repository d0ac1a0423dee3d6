/*
 * Drives the settings button, the strip it opens and the accessibility page behind the strip
 * through simulated touches and keys, then checks the nodes, the stored flags, the audio state and
 * the recorded sounds. The first fixture puts one button into a running scene and finds the open
 * panel afresh on each request, because the panel comes and goes during a test. The second builds
 * on it and reaches the page by tapping through the strip. Counting clicks also empties the shared
 * play record, so a test drains the record before the step it wants to measure.
 */
#include "ui/Settings.h"

#include <set>
#include <string>

#include "engine/input/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "tests/ui/UiFixture.h"
#include "ui/AccessPanel.h"
#include "ui/ModelLayer.h"

namespace {

using mf::Vec2;

// Control lookups go from the button to its modal layer, then to the panel and on to the named
// node, so they work only while the panel is open. Tests assert that the panel or layer is there,
// or open it, before using them.
class SettingsTest : public mf::test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        btn = SettingBtn::create();
        btn->setPosition(50, 50);
        // The callback only counts, so a test can tell at which touch phase the home action ran
        // and how often.
        btn->setHomeCallback([this] { ++homes; });
        scene()->addChild(btn, 380);
        frames(1);
    }
    // The modal layer of the open panel, or nullptr.
    ModelLayer* layer() const {
        for (mf::Node* c : btn->getChildren()) {
            if (auto* l = dynamic_cast<ModelLayer*>(c)) {
                return l;
            }
        }
        return nullptr;
    }
    // Gives nullptr both when no layer is open and when the layer holds some other kind of node,
    // so one null check covers both cases.
    SettingNode* panel() const {
        return layer() ? dynamic_cast<SettingNode*>(layer()->getModelNode()) : nullptr;
    }
    // Dereferences the panel without a check: call it only after openPanel(), and look the control
    // up again after a close, since the old pointer belongs to the closed panel.
    mf::Node* control(const char* name) const { return panel()->findDescendant(name); }
    mf::ui::CheckBox* box(const char* name) const {
        return dynamic_cast<mf::ui::CheckBox*>(control(name));
    }
    // Takes the middle in the node's own coordinates and lets the node convert it, so position,
    // scale and parents are accounted for. A node of 100 by 60 gives the local point (50, 30),
    // whatever its anchor.
    Vec2 centreOf(mf::Node* n) const {
        const mf::Size s = n->getContentSize();
        return n->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    // Taps the settings button and lets the switches fan out.
    void openPanel() {
        // The tap only starts the fan-out. The 15 frames let the switches reach their final
        // places, so a later tap aimed at a switch's centre does not chase a moving target.
        tap(centreOf(btn->getCheckBox()));
        frames(15);
    }
    // A key that was never written reads as "?", which differs from "0" and "1", so a missing
    // write fails the comparison instead of passing for a default.
    std::string stored(const char* key) { return store->storage().get(key).value_or("?"); }

    SettingBtn* btn = nullptr;
    int homes = 0;
};

TEST_F(SettingsTest, TheButtonOpensThePanelNextToItInAModalLayerWithoutDarkening) {
    // The button takes its size from the check box, and that box, not the button node, is what the
    // tests tap.
    EXPECT_EQ(btn->getContentSize(), btn->getCheckBox()->getContentSize());
    EXPECT_EQ(btn->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(btn->getCheckBox()->getScale(), 1.08f);
    openPanel();
    EXPECT_EQ(clicks(), 1);
    ASSERT_NE(panel(), nullptr);
    EXPECT_TRUE(btn->getCheckBox()->isSelected());
    EXPECT_EQ(layer()->getLocalZOrder(), 10);
    EXPECT_EQ(panel()->getPosition(), Vec2(70, 0));
    EXPECT_EQ(panel()->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(panel()->getContentSize(), control("btns")->getContentSize());
    EXPECT_EQ(panel()->getSettingBtn(), btn);
    // The background layer is hidden: nothing drawn over the screen but the panel.
    for (mf::Node* c : layer()->getChildren()) {
        if (c != panel()) {
            EXPECT_FALSE(c->isVisible());
        }
    }
    // The switches have fanned out from the home button back to their places.
    EXPECT_EQ(control("check_sound")->getPosition(), Vec2(140, 48));
    EXPECT_EQ(control("check_music")->getPosition(), Vec2(230, 48));
}

TEST_F(SettingsTest, TheSwitchesShowTheStoredFlagsAndAToggleIsStoredClosesAndIsHeardOrNot) {
    struct Case {
        const char* box;
        const char* key;
        int offBefore;
        int clickOfToggle;      // heard only while the sound is on at the press
        int clickOfNextButton;  // the next button tap after the toggle
    };
    // The sound rows differ because the press is judged by the old flag and the next tap by the
    // new one. With sound off before (1), the toggle is silent (0) and the next tap clicks (1);
    // with sound on (0), the toggle clicks (1) and the next tap is silent (0). Music never affects
    // clicks, so both its rows expect 1 and 1.
    const Case cases[] = {
        {"check_sound", "sound", 1, 0, 1},
        {"check_sound", "sound", 0, 1, 0},
        {"check_music", "music", 1, 1, 1},
        {"check_music", "music", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " off before " + std::to_string(c.offBefore));
        const bool sound = std::string(c.key) == "sound";
        sound ? store->SetSoundOff(c.offBefore) : store->SetMusicOff(c.offBefore);
        openPanel();
        // Throws away the click made by opening the panel, so the count after the toggle holds
        // only the toggle's own sound.
        clicks();
        ASSERT_NE(panel(), nullptr);
        EXPECT_EQ(box(c.box)->isSelected(), c.offBefore != 0);

        tap(centreOf(box(c.box)));
        EXPECT_EQ(clicks(), c.clickOfToggle);
        const int now = sound ? store->_soundOff : store->_musicOff;
        // The flag is checked twice, in memory and in storage, so a toggle that changes only one
        // of them fails. An offBefore of 1 must give 0 and "0".
        EXPECT_EQ(now, 1 - c.offBefore);
        EXPECT_EQ(stored(c.key), std::to_string(1 - c.offBefore));
        EXPECT_EQ(layer(), nullptr) << "a toggle closes the panel at once";
        EXPECT_FALSE(btn->getCheckBox()->isSelected());

        frames(1);
        openPanel();  // the next button tap
        EXPECT_EQ(clicks(), c.clickOfNextButton);
        EXPECT_NE(panel(), nullptr);
        // Unlike the toggle, which is checked at once, the close by an outside tap is checked
        // after one frame.
        tap(Vec2(1000, 600));  // outside: closes
        frames(1);
        EXPECT_EQ(layer(), nullptr);
        // The second sound row leaves the sound off. Without this reset the music rows would start
        // muted and their expected clicks would not be heard.
        store->SetSoundOff(0);
        store->SetMusicOff(0);
        clicks();
    }
}

TEST_F(SettingsTest, TheMusicSwitchStopsAndRestartsTheTrackThatPlays) {
    MusicManager* music = mf::Singleton<MusicManager>::getInstance();
    music->playBackGroundMusic(2);
    music->PlayBackGroundMusic(2);
    // The id is kept because the first toggle must end this very track. After the restart the id
    // is asked for again, as the new play need not reuse the old one.
    const int track = music->backgroundAudioId();
    ASSERT_EQ(mf::AudioEngine::getState(track), mf::AudioState::Playing);
    openPanel();
    tap(centreOf(box("check_music")));
    EXPECT_EQ(mf::AudioEngine::getState(track), mf::AudioState::None);
    frames(1);
    openPanel();
    // An empty name matches any play, but the result is not used here: the call is made to clear
    // the record, so the count below covers only the restart.
    plays("");
    tap(centreOf(box("check_music")));
    EXPECT_EQ(plays(MusicManager::backgroundFile(2)), 1);
    EXPECT_EQ(mf::AudioEngine::getState(music->backgroundAudioId()), mf::AudioState::Playing);
    // The music manager is shared between tests, so the track is stopped here rather than left
    // playing for the next one.
    music->StopBackGroundMusic();
}

TEST_F(SettingsTest, TappingTheButtonWhileOpenClosesThePanelAndTheNextTapOpensItAgain) {
    openPanel();
    tap(centreOf(btn->getCheckBox()));  // taken by the modal layer
    frames(1);
    EXPECT_EQ(layer(), nullptr);
    EXPECT_FALSE(btn->getCheckBox()->isSelected());
    openPanel();
    EXPECT_NE(panel(), nullptr);
    EXPECT_TRUE(btn->getCheckBox()->isSelected());
}

TEST_F(SettingsTest, TheHomeButtonClicksAtThePressAndRunsTheHomeActionAtTheRelease) {
    openPanel();
    clicks();
    const Vec2 at = centreOf(control("btn_home"));
    // Press and release are sent apart, not through tap(), so the state between them can be
    // checked: the click has sounded but the home count is still 0.
    mf::Director::getInstance()->getEventDispatcher()->touchBegan(1, at);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(homes, 0);
    mf::Director::getInstance()->getEventDispatcher()->touchEnded(1, at);
    EXPECT_EQ(homes, 1);

    btn->setHomeCallback(nullptr);
    btn->homeCallback();  // none set: logged, nothing else
    EXPECT_TRUE(logged("SettingBtn: no home action set"));
}

TEST_F(SettingsTest, LeavingTheSceneUnchecksTheButtonAndDisabledTouchesOpenNothing) {
    openPanel();
    // Removing the button drops the scene's reference to it. This one keeps it alive so its check
    // box can still be read.
    mf::RefPtr<SettingBtn> keep(btn);
    btn->removeFromParent();
    EXPECT_FALSE(btn->getCheckBox()->isSelected());
    clicks();

    auto* other = SettingBtn::create();
    other->setPosition(50, 50);
    scene()->addChild(other);
    other->setTouchEnabled(false);
    frames(1);
    tap(centreOf(other->getCheckBox()));
    EXPECT_FALSE(other->getCheckBox()->isSelected());
    // layer() searches only the fixture's own button, so this one is checked by its child count: a
    // second child would be an opened layer.
    EXPECT_EQ(other->getChildrenCount(), 1u);
    EXPECT_EQ(clicks(), 0);
}

// The accessibility page: opened from the strip, one box per choice and the speed button,
// each change stored and applied at once, all of it reachable by the keys.
class AccessPageTest : public SettingsTest {
protected:
    // Returns nullptr if the page did not appear, so callers assert on the result first.
    AccessPanel* openPage() {
        openPanel();
        tap(centreOf(control("btn_access")));
        frames(2);
        return page();
    }
    // Searches from the scene, not from the button as panel() does, because the strip's layer has
    // already gone when the page is showing.
    AccessPanel* page() const {
        return dynamic_cast<AccessPanel*>(scene()->findDescendant("access_panel"));
    }
    static void key(mf::KeyCode k) {
        mf::EventDispatcher* d = mf::Director::getInstance()->getEventDispatcher();
        d->keyPressed(k);
        d->keyReleased(k);
    }
};

TEST_F(AccessPageTest, TheStripOpensThePageAndEachBoxStoresItsChoiceAtOnce) {
    AccessPanel* shown = openPage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(layer(), nullptr) << "the strip gave way to the page";
    EXPECT_FALSE(btn->getCheckBox()->isSelected());
    // One table entry serves three lookups: its key names both the box and the stored value, and
    // its member pointer selects the field in the live settings. A flag added to the table is
    // therefore tested here without further code.
    for (const Accessibility::Flag& f : Accessibility::kFlags) {
        SCOPED_TRACE(f.key);
        auto* box = dynamic_cast<mf::ui::CheckBox*>(shown->getChildByName(f.key));
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isSelected());
        ASSERT_NE(shown->getChildByName(std::string("access_") + f.key + "_title"), nullptr);
        clicks();
        tap(centreOf(box));
        EXPECT_EQ(clicks(), 1);
        EXPECT_TRUE(store->access().*f.member);
        EXPECT_EQ(stored(f.key), "1");
        // The second tap returns the flag to off, so each flag is tried with the earlier ones off
        // again.
        tap(centreOf(box));
        EXPECT_FALSE(store->access().*f.member);
        EXPECT_EQ(stored(f.key), "0");
    }
    EXPECT_NE(page(), nullptr) << "a change leaves the page open";
}

TEST_F(AccessPageTest, TheSpeedButtonStepsThroughTheThreeSpeedsAndTheDirectorFollows) {
    AccessPanel* shown = openPage();
    ASSERT_NE(shown, nullptr);
    auto* speed = dynamic_cast<mf::ui::Button*>(shown->getChildByName("animSpeed"));
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->getTitleText(), "NORMAL");
    const struct {
        float speed;
        const char* stored;
        const char* title;
    } steps[] = {{2, "2", "FAST"}, {0.5f, "0.5", "SLOW"}, {1, "1", "NORMAL"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.stored);
        tap(centreOf(speed));
        EXPECT_EQ(store->access().animSpeed, s.speed);
        EXPECT_EQ(stored("animSpeed"), s.stored);
        EXPECT_EQ(mf::Director::getInstance()->getAnimationSpeed(), s.speed);
        EXPECT_EQ(speed->getTitleText(), s.title);
    }
}

TEST_F(AccessPageTest, TheKeysWalkEveryControlAndPressTheOneInTheRing) {
    AccessPanel* shown = openPage();
    ASSERT_NE(shown, nullptr);
    auto* modal = dynamic_cast<ModelLayer*>(shown->getParent());
    ASSERT_NE(modal, nullptr);
    // A set, so that a control passed more than once still counts as one when the walk goes round
    // within its eight steps.
    std::set<std::string> visited;
    for (int i = 0; i < 8; ++i) {
        key(mf::KeyCode::Down);
        visited.insert(modal->keyFocus().focusedName());
    }
    for (const Accessibility::Flag& f : Accessibility::kFlags) {
        EXPECT_EQ(visited.count(f.key), 1u) << f.key;
    }
    EXPECT_EQ(visited.count("animSpeed"), 1u);
    // Up to the first box and press it.
    for (int i = 0; i < 8 && modal->keyFocus().focusedName() != "fourColour"; ++i) {
        key(mf::KeyCode::Up);
    }
    ASSERT_EQ(modal->keyFocus().focusedName(), "fourColour");
    key(mf::KeyCode::Enter);
    EXPECT_TRUE(store->access().fourColour);
    // The back key closes the page.
    key(mf::KeyCode::Back);
    frames(1);
    EXPECT_EQ(page(), nullptr);
}

}  // namespace
