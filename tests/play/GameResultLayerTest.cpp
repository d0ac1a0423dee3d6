#include "play/GameResultLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "play/GameHeader.h"
#include "tests/play/ToolsFixture.h"

namespace {

using mf::test::onMap;
using mf::test::ToolsFixture;

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class GameResultLayerTest : public ToolsFixture {
protected:
    void SetUp() override {
        ToolsFixture::SetUp();
        // Each test starts from a player who has passed nothing.
        store->_levelStorage = std::make_unique<LevelStorage>("");
    }

    // Ends level `level` with `cardsLeft` cards on the table, `gold` collected and `score`
    // scored. With no card left the table is cleared by a real tap and the play screen opens
    // the result itself; otherwise the result screen is shown over the play screen with that
    // result, as when the level is given up.
    GameResultLayer* finish(int level, int cardsLeft, int gold, int score) {
        // Records are kept for a run of levels from the first: every level before is passed.
        for (int i = 0; i < level; ++i) {
            if (store->GetLevelState(i) < Passed0) {
                store->SetLevelData(i, 1, 0);
            }
        }
        writeLevel(level, rowLevel(cardsLeft > 0 ? cardsLeft : 1, 1));
        open(level);
        if (cardsLeft == 0) {
            setNumber(table(1), top()->getCardInfo().number % 13 + 1);
            tap(table(1)->getPosition());
            for (int i = 0; i < 400 && !game->isResultShown(); ++i) {
                frames(1);
            }
            EXPECT_TRUE(game->isResultShown());
        } else {
            sounds->clearRecord();
            const GameResultLayer::Result given{level, score, gold, rules::starsFor(cardsLeft),
                                                cardsLeft};
            game->addChild(GameResultLayer::create(given), 500);
        }
        result = find<GameResultLayer>();
        EXPECT_NE(result, nullptr);
        return result;
    }
    template <class T>
    T* part(const char* name) const {
        return result->getRoot()->getChildByName<T>(name);
    }
    // The cards-left flourish rising over the window, or "" without one.
    std::string flourish() const {
        for (mf::Node* child : result->getChildren()) {
            auto* sprite = dynamic_cast<mf::Sprite*>(child);
            if (sprite != nullptr && sprite->getTexture() != nullptr) {
                return sprite->getTexture()->getPath();
            }
        }
        return "";
    }
    void windowIn() { frames(62); }

    GameResultLayer* result = nullptr;
};

TEST_F(GameResultLayerTest, StarsSoundsAndRecordsByCardsLeft) {
    const struct {
        int cardsLeft;
        int stars;
        const char* flourish;  // "" for none
        const char* endSound;  // "" for none
        const char* endText;
    } cases[] = {
        {0, 3, "", "", "NEXT"},
        {1, 2, "effect/1-cards.png", "sound/end-level-normal.mp3", "NEXT"},
        {2, 1, "effect/2-cards.png", "sound/end-level-normal.mp3", "NEXT"},
        {3, 0, "effect/3-cards.png", "sound/game-over.mp3", "RETRY"},
        {7, 0, "", "sound/game-over.mp3", "RETRY"},
    };
    int level = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("cards left " + std::to_string(c.cardsLeft));
        ++level;
        ASSERT_NE(finish(level, c.cardsLeft, 4, 1234), nullptr);
        const bool won = c.stars > 0;
        EXPECT_EQ(result->getStars(), c.stars);
        const std::string shown = flourish();
        EXPECT_TRUE(*c.flourish == 0 ? shown.empty() : endsWith(shown, c.flourish)) << shown;
        for (const char* sound : {"sound/end-level-normal.mp3", "sound/game-over.mp3"}) {
            EXPECT_EQ(played(sound), std::string(sound) == c.endSound ? 1 : 0) << sound;
        }
        EXPECT_EQ(part<mf::ui::Text>("txt_title")->getString(), "Lv." + std::to_string(level + 1));
        EXPECT_EQ(result->getEndButton()->getChildByName<mf::ui::Text>("txt_end")->getString(),
                  c.endText);
        EXPECT_FALSE(result->getEndButton()->isVisible());

        // A cleared table scores by its real plays; the others were given their score.
        const int score = c.cardsLeft == 0 ? game->GetScore() : 1234;
        auto* numSuccess = part<mf::ui::TextAtlas>("num_success");
        auto* numFail = part<mf::ui::TextAtlas>("num_fail");
        EXPECT_EQ(numSuccess->isVisible(), won);
        EXPECT_EQ(numFail->isVisible(), !won);
        EXPECT_EQ((won ? numSuccess : numFail)->getString(), std::to_string(score));
        auto* fail = part<mf::ui::Text>("txt_fail");
        EXPECT_EQ(fail->isVisible(), !won);
        if (!won) {
            EXPECT_EQ(fail->getString(), std::to_string(c.cardsLeft) + " CARDS LEFT");
        }
        const LevelProgress record = store->GetLevelData(level);
        EXPECT_EQ(record.state >= Passed0, won);
        if (won) {
            EXPECT_EQ(record.state, MapBtnState(Passed0 + c.stars));
            EXPECT_EQ(record.score, score);
        }

        // In place: the won stars fade in over the empty ones; a loss offers the retry.
        windowIn();
        const char* names[] = {"star_1", "star_2", "star_3"};
        for (int i = 0; i < 3; ++i) {
            auto* star = part<mf::ui::ImageView>(names[i]);
            EXPECT_EQ(star->isVisible(), won) << names[i];
            if (won) {
                EXPECT_TRUE(endsWith(star->getTextureName(),
                                     i < c.stars ? "map/star.png" : "map/star_null.png"))
                    << names[i];
            }
        }
        EXPECT_EQ(result->getEndButton()->isVisible(), !won);
        rapidjson::Document d = dump();
        ASSERT_TRUE(d.HasMember("result"));
        EXPECT_EQ(d["result"]["stars"].GetInt(), c.stars);
        EXPECT_EQ(d["result"]["endButtonVisible"].GetBool(), !won);
        game->removeFromParent();
        frames(1);
        EXPECT_FALSE(dump().HasMember("result"));
    }
}

TEST_F(GameResultLayerTest, GoldCountsUpOneCoinAFrameAtMost) {
    store->SetGold(100);
    ASSERT_NE(finish(30, 1, 12, 500), nullptr);
    EXPECT_EQ(result->getGoldLeft(), 12);
    frames(58);
    EXPECT_EQ(store->_gold, 100);

    // Long frames still move one coin each.
    frames(2);
    frames(3, 1.0f);
    EXPECT_EQ(store->_gold, 103);
    EXPECT_EQ(result->getGoldLeft(), 9);
    int framesLeft = 0;
    while (result->getGoldLeft() > 0 && framesLeft < 100) {
        const int before = store->_gold;
        frames(1);
        EXPECT_LE(store->_gold - before, 1);
        ++framesLeft;
    }
    EXPECT_EQ(store->_gold, 112);
    EXPECT_EQ(store->storage().get("gold"), std::optional<std::string>("112"));
    EXPECT_EQ(played("sound/cash.mp3"), 12);
    EXPECT_TRUE(result->getEndButton()->isVisible());
    frames(60);
    EXPECT_EQ(store->_gold, 112);
}

TEST_F(GameResultLayerTest, AtNormalSpeedACoinTakesAFifthOfASecond) {
    store->SetGold(0);
    ASSERT_NE(finish(31, 2, 12, 500), nullptr);
    windowIn();
    int elapsed = 0;
    while (result->getGoldLeft() > 0 && elapsed < 400) {
        frames(1);
        ++elapsed;
    }
    EXPECT_EQ(store->_gold, 12);
    // 12 coins at 0.2 s each, 60 frames a second.
    EXPECT_GE(elapsed, 140);
    EXPECT_LE(elapsed, 160);
}

TEST_F(GameResultLayerTest, LeavingDuringTheCountUpAddsNoMoreGold) {
    store->SetGold(100);
    ASSERT_NE(finish(32, 1, 12, 500), nullptr);
    windowIn();
    frames(40);
    const mf::Vec2 at = centreOf(result->getCancelButton());
    events()->touchBegan(0, at);
    events()->touchEnded(0, at);
    const int gold = store->_gold;
    EXPECT_GT(gold, 100);
    EXPECT_LT(gold, 112);
    frames(120);
    EXPECT_EQ(store->_gold, gold);
    EXPECT_TRUE(onMap());
}

// "Watch" leaves for the replay; the win's gold is the player's whether the count-up has begun,
// is running or has ended, and a result that is not kept (a replay's) adds none.
TEST_F(GameResultLayerTest, WatchKeepsTheGoldOfTheWin) {
    const struct {
        bool keep;
        int framesBeforeWatch;
        int added;
    } cases[] = {{true, 0, 12}, {true, 62 + 40, 12}, {true, 62 + 300, 12}, {false, 62, 0}};
    int level = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "keep " << c.keep << ", after " << c.framesBeforeWatch);
        store->SetGold(100);
        writeLevel(level, rowLevel(1, 1));
        open(level);
        result = GameResultLayer::create({level, 500, 12, 2, 1}, std::nullopt, c.keep);
        ASSERT_NE(result, nullptr);
        game->addChild(result, 500);
        int watched = 0;
        result->setWatchCallback([&watched] { ++watched; });
        ASSERT_TRUE(result->getWatchButton()->isVisible());
        frames(c.framesBeforeWatch);
        tapNode(result->getWatchButton());
        EXPECT_EQ(watched, 1);
        frames(120);
        EXPECT_EQ(store->_gold, 100 + c.added);
        ++level;
    }
}

TEST_F(GameResultLayerTest, ATapFinishesTheCountUpWithTheSameTotals) {
    // Gold collected in the level, and the player's gold when the tap lands.
    const struct {
        int gold;
        int framesBeforeTap;
    } cases[] = {{12, 0}, {12, 40}, {1, 0}};
    int level = 33;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gold << " coins, tap after " << c.framesBeforeTap);
        store->SetGold(100);
        ASSERT_NE(finish(level++, 1, c.gold, 500), nullptr);
        windowIn();
        frames(c.framesBeforeTap);
        tap(mf::Vec2(40, 20));
        EXPECT_FALSE(result->isCounting());
        EXPECT_EQ(result->getGoldLeft(), 0);
        EXPECT_EQ(store->_gold, 100 + c.gold);
        EXPECT_EQ(store->storage().get("gold"),
                  std::optional<std::string>(std::to_string(100 + c.gold)));
        EXPECT_TRUE(result->getEndButton()->isVisible());
        // Nothing more is counted afterwards, and a second tap adds nothing.
        frames(120);
        tap(mf::Vec2(40, 20));
        EXPECT_EQ(store->_gold, 100 + c.gold);
    }
}

TEST_F(GameResultLayerTest, TheEndButtonLeadsOn) {
    const struct {
        int level;
        int cardsLeft;
        int nextLevel;  // -1: the map
    } cases[] = {
        {3, 1, 4},     // won: the next level
        {3, 5, 3},     // lost: the same level again
        {8, 0, -1},    // won, and level 9 must be bought: the map
        {899, 2, -1},  // the last level: the map
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        ASSERT_NE(finish(c.level, c.cardsLeft, 0, 100), nullptr);
        windowIn();
        frames(30);
        ASSERT_TRUE(result->getEndButton()->isVisible());
        tapNode(result->getEndButton());
        frames(2);
        if (c.nextLevel < 0) {
            EXPECT_TRUE(onMap());
        } else {
            auto* next = find<GameLayer>();
            ASSERT_NE(next, nullptr);
            EXPECT_NE(next, game);
            EXPECT_EQ(next->getLevelIndex(), c.nextLevel);
        }
        game->removeFromParent();
        mf::Director::getInstance()->replaceScene(scene());
        frames(1);
    }
}

}  // namespace
