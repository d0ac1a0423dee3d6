#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/script/StateDump.h"
#include "model/GameCfg.h"
#include "play/GameLayer.h"
#include "progress/UserData.h"
#include "tests/play/SceneFlowStandIn.h"
#include "tests/support/EngineFixture.h"
#include "ui/AdDelegate.h"
#include "ui/AdPlugin.h"
#include "ui/MusicManager.h"
#include "view/CardNode.h"

namespace mf::test {

// The real play screen on the headless engine, over level files the test writes into a
// temporary directory searched before the asset pack; the null sound back-end records every
// play. The store, the sound manager and the texture cache outlive a test on purpose, so each
// test sets the store values it reads.
class ToolsFixture : public EngineFixture {
protected:
    // The folder of the level files and the store: MOONFOLD_TOOLS_DIR when it is set (a test
    // that runs the fixture in child processes over one store), else one of this process.
    static const std::string& tempDir() {
        static const std::string dir = [] {
            const char* given = std::getenv("MOONFOLD_TOOLS_DIR");
            const std::filesystem::path p =
                given != nullptr ? std::filesystem::path(given)
                                 : std::filesystem::temp_directory_path() /
                                       ("moonfold_tools_" + std::to_string(long(::getpid())));
            // A folder named after this process may be left by an earlier one with the same
            // id; its store would carry that run's statistics into this one.
            if (given == nullptr) {
                std::filesystem::remove_all(p);
            }
            std::filesystem::create_directories(p / "level");
            return p.string();
        }();
        return dir;
    }

    void SetUp() override {
        FileUtils* files = FileUtils::getInstance();
        files->setSearchPaths({tempDir(), MOONFOLD_TEST_ASSETS});
        files->setWritablePath(tempDir());
        AudioEngine::setBackend(nullptr);
        sounds = dynamic_cast<NullAudioBackend*>(AudioEngine::getBackend());
        EngineFixture::SetUp();
        skipLeakCheck();
        installPlaySceneFlow();
        GameCfg::getInstance()->initSwordPos();
        store = Singleton<UserData>::getInstance();
        for (int n : std::set<int32_t>(store->GetSwords())) {
            store->DelSword(n);
        }
        store->SetSoundOff(0);
        store->SetAccess(Accessibility{});
        store->SetMusicOff(0);
        store->SetRemove(0);
        store->SetRefresh(0);
        store->SetGold(0);
        Singleton<MusicManager>::getInstance();
        AdPlugin::install(nullptr);
        AdDelegate::getInstance()->setRewardCallback(nullptr);
    }
    void TearDown() override {
        game = nullptr;
        EngineFixture::TearDown();
        AdPlugin::install(nullptr);
        clock::pin(std::nullopt);
    }

    static void writeLevel(int levelIndex, const std::string& json) {
        std::ofstream(tempDir() + "/level/level_a_" + std::to_string(levelIndex + 1) + ".json")
            << json;
    }
    // `count` plain cards in a row 120 apart (none covers another), then `extra` entries.
    static std::string rowLevel(int count, int deckCount, const std::string& extra = "") {
        std::string cards;
        for (int i = 0; i < count; ++i) {
            cards += (i ? "," : "") + std::string("{\"x\":") + std::to_string(140 + 120 * i) +
                     ",\"y\":300,\"r\":0,\"id\":" + std::to_string(i + 1) + "}";
        }
        cards += extra;
        std::string deck;
        for (int i = 0; i < deckCount; ++i) {
            deck += (i ? "," : "") + std::to_string(20 + i);
        }
        return "{\"cards\":[" + cards + "],\"deck\":[" + deck + "]}";
    }

    // Builds the play screen with the clock and the generator pinned and lets the deal end.
    GameLayer* open(int levelIndex) {
        clock::pin(1700000000);
        random::seed(7);
        game = GameLayer::create(levelIndex);
        EXPECT_NE(game, nullptr);
        scene()->addChild(game);
        frames(70);
        return game;
    }

    EventDispatcher* events() const { return Director::getInstance()->getEventDispatcher(); }
    // A press and release at `p` with a frame after each.
    void tap(const Vec2& p, int id = 0) {
        events()->touchBegan(id, p);
        frames(1);
        events()->touchEnded(id, p);
        frames(1);
    }
    // The centre of a node's content in design space.
    static Vec2 centreOf(const Node* node) {
        const Size s = node->getContentSize();
        return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    void tapNode(const Node* node) { tap(centreOf(node)); }

    CardNode* table(int id) const {
        auto it = game->floatCards.find(id);
        return it == game->floatCards.end() ? nullptr : it->second;
    }
    CardNode* top() const { return game->wasteCards.empty() ? nullptr : game->wasteCards.back(); }
    // Stages a card's number on the board and on the screen.
    void setNumber(CardNode* card, int number) const {
        game->stageFace(card, card->getCardInfo().suit, number);
    }

    // How many times `file` ("sound/cash.mp3") was played since the record was cleared.
    int played(const std::string& file) const {
        int n = 0;
        for (const auto& p : sounds->plays()) {
            const std::string& path = p.path;
            n += path.size() >= file.size() &&
                 path.compare(path.size() - file.size(), file.size(), file) == 0;
        }
        return n;
    }

    // The state dump, parsed.
    static rapidjson::Document dump() {
        rapidjson::Document d;
        const std::string text = StateDump::toJson();
        d.Parse(text.c_str(), text.size());
        return d;
    }

    // The first node of `type` in the running scene (depth first), or nullptr.
    template <class T>
    static T* find(Node* from = nullptr) {
        if (from == nullptr) {
            from = Director::getInstance()->getRunningScene();
        }
        if (auto* t = dynamic_cast<T*>(from)) {
            return t;
        }
        for (Node* child : from->getChildren()) {
            if (T* t = find<T>(child)) {
                return t;
            }
        }
        return nullptr;
    }

    UserData* store = nullptr;
    NullAudioBackend* sounds = nullptr;
    GameLayer* game = nullptr;
};

}  // namespace mf::test
