#pragma once

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include <functional>

#include "engine/backend/headless/NullRenderer.h"
#include "engine/base/Log.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ScrollView.h"
#include "levelmap/LevelPrepare.h"
#include "levelmap/LevelSelect.h"
#include "levelmap/MapBtnUnit.h"
#include "levelmap/RateNode.h"
#include "model/GameCfg.h"
#include "play/GameLayer.h"
#include "progress/UserData.h"
#include "tests/support/EngineFixture.h"
#include "ui/HostMethods.h"
#include "ui/ModelLayer.h"
#include "ui/MusicManager.h"
#include "ui/SceneFlow.h"
#include "ui/StatsPanel.h"
#include "ui/Toast.h"

namespace maptest {

// A stand-in for the welcome scene, which lies above the map: a scene named like it.
inline mf::Scene* welcomeStandIn() {
    mf::Scene* s = mf::Scene::create();
    s->setName("WelcomeScene");
    return s;
}

// The asset pack, a private data directory and the long-lived services, made once per test
// program before any test counts objects. `warmUpMore` fills the caches of screens the test
// program adds on top of the map.
inline void ensureGameWorld(const std::function<void(mf::Director*)>& warmUpMore = {}) {
    static bool ready = false;
    if (ready) {
        return;
    }
    ready = true;
    mf::FileUtils::getInstance()->setSearchPaths({MOONFOLD_TEST_ASSETS});
    static std::string dir = [] {
        char tmpl[] = "/tmp/mf-map-XXXXXX";
        const char* made = mkdtemp(tmpl);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    mf::FileUtils::getInstance()->setWritablePath(dir);
    // Another test of the program may have made the configuration before the pack was
    // reachable: read it again from the pack, for the 1136 x 640 screen.
    *GameCfg::getInstance() = GameCfg();
    GameCfg::getInstance()->setScreenKind(1);
    mf::Singleton<UserData>::getInstance();
    mf::Singleton<MusicManager>::getInstance();
    registerDesktopHostMethods();
    SceneFlow::install({welcomeStandIn, [] { return LevelSelect::scene(); },
                        [](int level) { return GameLayer::scene(level); },
                        [](const daily::Date& date) {
                            return GameLayer::dailyScene(daily::DailyDeals::instance().get(date));
                        }});

    // Caches that live as long as the program (pictures, fonts) fill on first use: fill them
    // here, before any test counts its objects.
    mf::Director* d = mf::Director::getInstance();
    d->reset();
    d->setRenderView(new mf::NullRenderView("warm-up", mf::Size(1136, 640)));
    mf::setLogToStderr(false);
    d->runWithScene(LevelSelect::scene());
    LevelPrepare* prepare = LevelPrepare::create(0);
    prepare->setStar(3);
    d->getRunningScene()->addChild(prepare);
    d->getRunningScene()->addChild(UnlockNode::create());
    d->getRunningScene()->addChild(RateNode::create());
    d->getRunningScene()->addChild(StatsPanel::create());
    ToastNode::ShowTool(ToolRefresh, 1);
    ToastNode::ShowTool(ToolRemove, 1);
    ToastNode::ShowToast("warm-up");
    for (int i = 0; i < 5; ++i) {
        d->mainLoop(1.0f / 60);
    }
    if (warmUpMore) {
        warmUpMore(d);
    }
    d->reset();
    mf::AutoreleasePool::current().clear();
    mf::setLogToStderr(true);
}

// The level-record text for levels 0 to n − 1 with the given states (scores 0 unless given).
inline std::string records(const std::vector<int>& states, const std::vector<int>& scores = {}) {
    std::string text = "{\"lvls\":[";
    for (size_t i = 0; i < states.size(); ++i) {
        const int score = i < scores.size() ? scores[i] : 0;
        text += (i ? "," : "") + std::string("{\"score\":") + std::to_string(score) +
                ",\"stat\":" + std::to_string(states[i]) + "}";
    }
    return text + "]}";
}

// A running game with a fresh player: default gold and tools, not rated, the map at its start.
class GameFixture : public mf::test::EngineFixture {
protected:
    void SetUp() override {
        ensureGameWorld([this](mf::Director* d) { warmUpMore(d); });
        EngineFixture::SetUp();
        sink = mf::addLogSink([this](const std::string& line) { lines.push_back(line); });
        mf::setLogToStderr(false);
        UserData* u = store();
        u->_levelStorage = std::make_unique<LevelStorage>("");
        u->SetGold(500);
        u->SetRemove(10);
        u->SetRefresh(10);
        u->_rate = 0;
        u->SetScrollX(0);
        u->SetAccess(Accessibility{});
    }
    void TearDown() override {
        mf::removeLogSink(sink);
        mf::setLogToStderr(true);
        EngineFixture::TearDown();
    }

    // Fills the caches of the screens this test program adds on top of the map; runs once.
    virtual void warmUpMore(mf::Director*) {}

    static UserData* store() { return mf::Singleton<UserData>::getInstance(); }
    static mf::Director* director() { return mf::Director::getInstance(); }
    static void setRecords(const std::string& text) {
        store()->_levelStorage = std::make_unique<LevelStorage>(text);
    }

    // Replaces the running scene and lets the new one enter.
    void show(mf::Scene* s) {
        director()->replaceScene(s);
        frames(1);
    }
    LevelSelect* openMap() {
        show(LevelSelect::scene());
        return LevelSelect::running();
    }

    // Scrolls the running map so that the slice of `level` starts at the left edge.
    void scrollToLevel(LevelSelect* map, int level) {
        map->getScrollView()->setInnerContainerPosition(
            mf::Vec2(-float(level / MapSlice::kButtons) * MapSlice::kWidth, 0));
        frames(1);
    }

    static void tap(const mf::Vec2& p, int id = 1) {
        director()->getEventDispatcher()->touchBegan(id, p);
        director()->getEventDispatcher()->touchEnded(id, p);
    }
    // The centre of a node's content rectangle, on the screen.
    static mf::Vec2 centreOf(const mf::Node* n) {
        const mf::Size s = n->getContentSize();
        return n->convertToWorldSpace(mf::Vec2(s.width / 2, s.height / 2));
    }
    static void tapNode(const mf::Node* n) {
        if (n == nullptr) {
            ADD_FAILURE() << "nothing to tap";
            return;
        }
        tap(centreOf(n));
    }
    static void backKey() { director()->getEventDispatcher()->keyReleased(mf::KeyCode::Back); }

    // The first node of type T in the running scene, or nullptr.
    template <class T>
    static T* find(mf::Node* from = nullptr) {
        mf::Node* n = from != nullptr ? from : director()->getRunningScene();
        if (n == nullptr) {
            return nullptr;
        }
        if (auto* t = dynamic_cast<T*>(n)) {
            return t;
        }
        for (mf::Node* c : n->getChildren()) {
            if (T* t = find<T>(c)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    static int count(mf::Node* from = nullptr) {
        mf::Node* n = from != nullptr ? from : director()->getRunningScene();
        int found = dynamic_cast<T*>(n) != nullptr ? 1 : 0;
        for (mf::Node* c : n->getChildren()) {
            found += count<T>(c);
        }
        return found;
    }

    int logged(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) {
            n += l == line ? 1 : 0;
        }
        return n;
    }
    int loggedStarting(const std::string& prefix) const {
        int n = 0;
        for (const auto& l : lines) {
            n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    }

    std::vector<std::string> lines;
    int sink = 0;
};

}  // namespace maptest
