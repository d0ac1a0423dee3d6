// A walk over every screen and dialog with the keys alone: the arrows must bring the ring to
// each of its buttons, and Enter must press the one in the ring as a tap does.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "app/AppDelegate.h"
#include "app/WelcomeScene.h"
#include "engine/render/Label.h"
#include "engine/script/StateDump.h"
#include "levelmap/LevelPrepare.h"
#include "play/GameLayer.h"
#include "play/GameResultLayer.h"
#include "play/MoreCard.h"
#include "tests/levelmap/MapTestSupport.h"
#include "ui/ModelLayer.h"
#include "ui/Settings.h"
#include "ui/StatsPanel.h"
#include "ui/UiState.h"
#include "view/RulePanels.h"

namespace {

using maptest::GameFixture;

// The tests here steer by key events alone: `key` sends one, `focus` reads from the state dump
// where the ring now is, and `walk` repeats the two and collects the names. The remaining helpers
// open the screens from a known store, so that a row of the table below does not depend on the row
// before it.
class KeyWalkTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        installSceneFlow();
        // Without this section focus() would pass over an open dialog and report the screen lying
        // under it.
        registerUiStateDump();  // the "modalLayers" section
        skipLeakCheck();        // the play screen fills the card caches
    }
    // Press and release go out with no frame between them, so a caller runs at least one frame
    // before it looks at the result.
    static void key(mf::KeyCode k) {
        director()->getEventDispatcher()->keyPressed(k);
        director()->getEventDispatcher()->keyReleased(k);
    }
    // What the state dump names as the focus of what takes the keys now: the dialog on top,
    // else the result screen, the welcome screen or the map.
    static std::string focus() {
        rapidjson::Document d;
        d.Parse(mf::StateDump::toJson().c_str());
        const rapidjson::Value* f = nullptr;
        // The list is searched from its end, as the top dialog stands last. The index is unsigned,
        // hence the test and decrement in one: with two layers `i` takes the values 1 and 0 and
        // then stops.
        if (d.HasMember("modalLayers") && d["modalLayers"].Size() > 0) {
            const auto& layers = d["modalLayers"];
            for (rapidjson::SizeType i = layers.Size(); i-- > 0;) {
                // A dialog closed by hiding stays in the list, as the exit dialog does after "no";
                // it must not count as the one that takes the keys.
                if (!layers[i]["hidden"].GetBool()) {
                    f = &layers[i]["focus"];
                    break;
                }
            }
        }
        // Reached with `f` still null only when no visible dialog was found. The first section
        // present wins, so the result screen goes before the others.
        for (const char* section : {"result", "welcome", "map"}) {
            if (f == nullptr && d.HasMember(section) && d[section].IsObject()) {
                f = &d[section]["focus"];
            }
        }
        // A focus that is not a string means that no button is in the ring, and comes back as an
        // empty name.
        return f != nullptr && f->IsString() ? f->GetString() : "";
    }
    // Arrows in a loop over the screen, until `stop` says so; the names the ring was on.
    std::set<std::string> walk(const std::function<bool(const std::string&)>& stop) {
        using K = mf::KeyCode;
        // One round is 14 keys, so the three rounds below press 42. The sweep goes right, down,
        // left, down, right and up again; a round has one more Right than Left and one more Up
        // than Down, so it need not end where it began and the next may take another path.
        const K pattern[] = {K::Right, K::Right, K::Right, K::Down, K::Left, K::Left, K::Left,
                             K::Down,  K::Right, K::Right, K::Up,   K::Up,   K::Left, K::Up};
        std::set<std::string> seen;
        for (int round = 0; round < 3; ++round) {
            for (K k : pattern) {
                key(k);
                frames(1);
                const std::string name = focus();
                if (!name.empty()) {
                    seen.insert(name);
                }
                // Asked after each key, and with an empty name too. Returning at once leaves the
                // ring on the wanted button, which lets the caller press Enter next. If `stop`
                // never agrees the walk simply runs out, so the caller has to check focus()
                // itself.
                if (stop(name)) {
                    return seen;
                }
            }
        }
        return seen;
    }
    void freshStart() {
        // With 1 here the rate dialog stays away; the "rate" rows set it back to 0 themselves. The
        // 500 coins are what the unlock row counts from.
        store()->_rate = 1;
        store()->SetGold(500);
        store()->SetSoundOff(0);
        store()->SetMusicOff(0);
        setRecords("");
        store()->SetScrollX(0);
        // A bare scene takes the place of whatever the previous row left open, so no old dialog
        // can be found by the next one.
        show(mf::Scene::create());
    }
    void openMapSettings() {
        openMap();
        frames(60);
        tapNode(LevelSelect::running()->getSettingButton());
        frames(30);
    }
    GameLayer* openLevel() {
        show(GameLayer::scene(0));
        frames(120);
        return find<GameLayer>();
    }
    // Every label's words under `node`, one a line.
    static std::string textsUnder(const mf::Node* node) {
        // Depth first, a node before its children. The line end after each label keeps the end of
        // one text and the start of the next from joining into a false match.
        std::string all;
        if (const auto* label = dynamic_cast<const mf::Label*>(node)) {
            all += label->getString() + "\n";
        }
        for (const mf::Node* child : node->getChildren()) {
            all += textsUnder(child);
        }
        return all;
    }
    static bool scene(const char* name) {
        return director()->getRunningScene() != nullptr &&
               director()->getRunningScene()->getName() == name;
    }
};

// Each row runs twice from a fresh start: once to collect every name the ring reaches, once to
// stop on the row's own button and press it. The collected names are compared with the table only
// after all rows have run.
TEST_F(KeyWalkTest, TheRingVisitsEveryButtonOfEveryDialogAndEnterPressesIt) {
    struct Press {
        const char* dialog;
        const char* button;
        // Empty in rows that lean on an earlier one. The loop below runs the `open` of the first
        // row with the same dialog name, so that row must hold the full opening.
        std::function<void()> open;
        // Runs one frame after Enter. Checks that wait for a change of scene run further frames of
        // their own.
        std::function<void()> check;  // what the press did
    };
    auto pause = [this] {
        openLevel();
        backKey();
        frames(5);
    };
    // Asking for the map from the pause panel does not leave yet: the question takes the panel's
    // place, and getPausePanel() then returns it.
    auto leavePanel = [this, pause] {
        pause();
        tapNode(find<GameLayer>()->getPausePanel()->findDescendant("btn_map"));
        frames(2);
    };
    auto result = [this] {
        openLevel()->ShowGameScore();
        frames(400);
    };
    auto unlock = [this] {
        // Nine passed levels, 0 to 8, make level 9 the next to unlock. The same records bring up
        // the rate dialog when `_rate` is 0, so this opening relies on freshStart having set it to
        // 1.
        setRecords(maptest::records(std::vector<int>(9, Passed3)));
        LevelSelect* map = openMap();
        // Level 9 has to be scrolled into view before a tap can reach its button.
        scrollToLevel(map, 9);
        frames(60);
        tapNode(map->findButton(9));
        frames(90);
    };
    const Press presses[] = {
        {"welcome", "btn_play",
         [this] {
             show(WelcomeScene::createScene());
             frames(100);
         },
         [] { EXPECT_TRUE(scene("LevelSelect")); }},
        {"exit", "btn_no",
         [this] {
             show(WelcomeScene::createScene());
             frames(10);
             backKey();
             frames(90);
         },
         [] { EXPECT_FALSE(find<WelcomeScene>()->getExitLayer()->isVisible()); }},
        {"exit", "btn_yes", [] {}, [] { EXPECT_TRUE(director()->isEnding()); }},
        {"map", "level_0",
         [this] {
             openMap();
             frames(60);
         },
         [] { EXPECT_NE(find<LevelPrepare>(), nullptr); }},
        {"map", "btn_setting", [] {}, [] { EXPECT_NE(find<SettingNode>(), nullptr); }},
        {"map", "btn_stats", [] {}, [] { EXPECT_NE(find<StatsPanel>(), nullptr); }},
        {"map", "btn_current", [] {},
         [] {
             // The press must neither open a dialog nor leave the map.
             EXPECT_EQ(find<ModelLayer>(), nullptr);
             EXPECT_TRUE(scene("LevelSelect"));
         }},
        {"statistics", "btn_close",
         [this] {
             openMap();
             frames(60);
             tapNode(LevelSelect::running()->getStatsButton());
             frames(60);
         },
         [] { EXPECT_EQ(find<StatsPanel>(), nullptr); }},
        {"settings", "btn_access", [this] { openMapSettings(); },
         [] {
             EXPECT_EQ(find<SettingNode>(), nullptr);
             EXPECT_NE(find<ModelLayer>(), nullptr);
         }},
        {"settings", "btn_stats", [this] { openMapSettings(); },
         [] { EXPECT_NE(find<StatsPanel>(), nullptr); }},
        {"settings", "btn_home", [this] { openMapSettings(); },
         [] { EXPECT_TRUE(scene("WelcomeScene")); }},
        {"settings", "check_sound", [this] { openMapSettings(); },
         [] {
             // freshStart put the flag at 0, so 1 shows that the press switched it. The panel is
             // gone afterwards.
             EXPECT_EQ(store()->_soundOff, 1);
             EXPECT_EQ(find<SettingNode>(), nullptr);
         }},
        {"settings", "check_music", [this] { openMapSettings(); },
         [] { EXPECT_EQ(store()->_musicOff, 1); }},
        {"settings", "btn_rules", [this] { openMapSettings(); },
         [] {
             // The page says again every rule a panel or the guide said.
             const HowToPlayNode* page = find<HowToPlayNode>();
             ASSERT_NE(page, nullptr);
             const std::string words = textsUnder(page);
             for (RuleTopic t :
                  {RuleTopic::FirstMove, RuleTopic::IceAndSnow, RuleTopic::Ivy,
                   RuleTopic::RocksAndHammer, RuleTopic::RiceAndRedSnow, RuleTopic::Swords}) {
                 // Each rule must stand whole in the page's labels; the number printed on failure
                 // is the topic's place in its enum.
                 EXPECT_NE(words.find(ruleTextEnglish(t)), std::string::npos) << int(t);
             }
         }},
        {"how to play", "btn_close",
         [this] {
             openMapSettings();
             tapNode(find<SettingNode>()->findDescendant("btn_rules"));
             frames(2);
         },
         [] { EXPECT_EQ(find<HowToPlayNode>(), nullptr); }},
        {"rate", "btn_cancel",
         [this] {
             store()->_rate = 0;
             setRecords(maptest::records(std::vector<int>(9, Passed3)));
             openMap();
             frames(90);
         },
         [] { EXPECT_EQ(find<RateNode>(), nullptr); }},
        {"rate", "btn_rate", [] {}, [] { EXPECT_EQ(store()->_rate, 1); }},
        {"prepare", "btn_cancel",
         [this] {
             tapNode(openMap()->findButton(0));
             frames(70);
         },
         [] { EXPECT_EQ(find<LevelPrepare>(), nullptr); }},
        {"prepare", "btn_continue", [] {}, [] { EXPECT_TRUE(scene("GameLayer")); }},
        {"unlock", "btn_cancel", unlock, [] { EXPECT_EQ(find<UnlockNode>(), nullptr); }},
        {"unlock", "btn_continue", unlock,
         [] {
             // Unlocking costs 50 of the 500 coins that freshStart gave.
             EXPECT_EQ(store()->_gold, 450);
             EXPECT_EQ(store()->GetLevelState(9), Open);
         }},
        {"pause", "btn_resume", pause, [] { EXPECT_FALSE(find<GameLayer>()->isPaused()); }},
        {"pause", "btn_restart", pause,
         [this] {
             frames(2);
             // A failed ASSERT inside a check leaves only that lambda; it guards the next line
             // from a null pointer, and the loop goes on to the next row.
             ASSERT_NE(find<GameLayer>(), nullptr);
             EXPECT_FALSE(find<GameLayer>()->isPaused());
         }},
        {"pause", "btn_map", pause,
         [] {
             EXPECT_NE(find<GameLayer>()->getPausePanel()->findDescendant("btn_leave"), nullptr);
         }},
        {"leave", "btn_stay", leavePanel,
         [] {
             // "Stay" leads back to the pause panel, not straight into the game.
             EXPECT_NE(find<GameLayer>()->getPausePanel()->findDescendant("btn_resume"), nullptr);
         }},
        {"leave", "btn_leave", leavePanel,
         [this] {
             frames(2);
             EXPECT_TRUE(scene("LevelSelect"));
         }},
        {"five more", "btn_cancel",
         [this] {
             openLevel()->openMoreCard();
             frames(90);
         },
         [] { EXPECT_TRUE(find<GameLayer>()->isResultShown()); }},
        {"five more", "btn_continue", [] {}, [] { EXPECT_EQ(find<MoreCard>(), nullptr); }},
        {"result", "btn_cancel", result,
         [this] {
             frames(2);
             EXPECT_TRUE(scene("LevelSelect"));
         }},
        {"result", "btn_end", result,
         [this] {
             frames(2);
             ASSERT_NE(find<GameLayer>(), nullptr);
             // The play screen is there again without its result, so the level has been started
             // afresh.
             EXPECT_FALSE(find<GameLayer>()->isResultShown());
         }},
        {"result", "btn_watch", result,
         [this] {
             frames(2);
             ASSERT_NE(find<GameLayer>(), nullptr);
             EXPECT_TRUE(find<GameLayer>()->isReplaying());
         }},
    };
    std::map<std::string, std::set<std::string>> buttons;  // of each dialog, from the table
    std::map<std::string, std::set<std::string>> visited;
    for (const Press& p : presses) {
        buttons[p.dialog].insert(p.button);
    }
    for (const Press& p : presses) {
        SCOPED_TRACE(std::string(p.dialog) + ": " + p.button);
        // A row with no opening of its own shares the dialog the row before it opened; every
        // row starts from a fresh screen.
        const Press* first = &p;
        // The search always ends with a match, at the latest on `p` itself, so `first` is never
        // without an opening row.
        for (const Press& q : presses) {
            if (std::string(q.dialog) == p.dialog) {
                first = &q;
                break;
            }
        }
        freshStart();
        first->open();
        frames(1);
        // A stop that never agrees makes the walk press all of its keys.
        const std::set<std::string> seen = walk([](const std::string&) { return false; });
        // Names add up over all rows of a dialog, so a button counts as visited if any of their
        // walks reached it.
        visited[p.dialog].insert(seen.begin(), seen.end());
        // Afresh, the ring walks to the row's button and Enter presses it.
        freshStart();
        first->open();
        frames(1);
        walk([&](const std::string& name) { return name == p.button; });
        // The walk also returns when it never met the button; this tells the two apart and ends
        // the whole test before Enter presses something else.
        ASSERT_EQ(focus(), p.button);
        key(mf::KeyCode::Enter);
        frames(1);
        p.check();
    }
    // Every button of the table was in the ring, and the table has every button the ring
    // found (the map's other levels aside).
    for (const auto& [dialog, names] : buttons) {
        std::set<std::string> found = visited[dialog];
        // `rfind` with position 0 matches only at the start of the name, so this drops every level
        // button.
        std::erase_if(found, [](const std::string& n) { return n.rfind("level_", 0) == 0; });
        // Puts back the one level the table lists; its own row has already shown that the ring
        // reaches it. For the other dialogs an empty name goes in, which the next line takes out
        // again.
        found.insert(names.count("level_0") != 0 ? "level_0" : "");
        found.erase("");
        // Equality works both ways: a button missing from the walk fails, and so does a new button
        // that nobody added to the table.
        EXPECT_EQ(found, names) << "in the dialog " << dialog;
    }
}

}  // namespace
