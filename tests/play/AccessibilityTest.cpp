// The accessibility choices on the real play screen: what each one changes on the screen, and
// that none of them changes what happens on the board.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "board/Rules.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/ImageView.h"
#include "model/CardGeometry.h"
#include "model/CardInfoManager.h"
#include "tests/play/ToolsFixture.h"
#include "view/XpGameEffect.h"

namespace mf::test {
namespace {

constexpr int kQuiet = 240;  // frames enough for every flight to land at half speed

class AccessibilityTest : public ToolsFixture {
protected:
    void SetUp() override {
        ToolsFixture::SetUp();
        // Five plain cards in a row, an ivy card and a snow card above them, ten deck cards.
        writeLevel(0, rowLevel(5, 10,
                               ",{\"x\":200,\"y\":460,\"r\":0,\"id\":40,\"prop\":22}"
                               ",{\"x\":420,\"y\":460,\"r\":0,\"id\":41,\"prop\":31}"));
    }
    void TearDown() override {
        store->SetAccess(Accessibility{});
        Director::getInstance()->setAnimationSpeed(1);
        ToolsFixture::TearDown();
    }
    void choose(const std::function<void(Accessibility&)>& change) {
        Accessibility a = store->access();
        change(a);
        store->SetAccess(a);
        Director::getInstance()->setAnimationSpeed(a.animSpeed);
    }
    // Gives table card `id` the number after the waste pile's top and taps it.
    void playTable(int id) {
        CardNode* card = table(id);
        ASSERT_NE(card, nullptr);
        ASSERT_NE(top(), nullptr);
        setNumber(card, top()->getCardInfo().number % 13 + 1);
        tapNode(card);
        frames(kQuiet);
    }
    // The board part of the dump: the deck, waste and sword cards without their screen places,
    // which the hand the player chose moves.
    static std::string boardDump() {
        rapidjson::Document d = dump();
        rapidjson::Value& g = d["game"];
        for (const char* pile : {"deckCards", "wasteCards", "swordRow"}) {
            if (!g.HasMember(pile)) {
                continue;
            }
            for (auto& c : g[pile].GetArray()) {
                for (const char* k : {"x", "y", "rotation"}) {
                    c.RemoveMember(k);
                }
            }
        }
        rapidjson::StringBuffer buf;
        rapidjson::Writer<rapidjson::StringBuffer> w(buf);
        g.Accept(w);
        return buf.GetString();
    }
    static std::string textureOf(const Sprite* s) {
        return s != nullptr && s->getTexture() != nullptr ? s->getTexture()->getPath() : "";
    }
};

TEST_F(AccessibilityTest, NoChoiceChangesWhatHappensOnTheBoard) {
    const struct {
        const char* name;
        std::function<void(Accessibility&)> change;
    } cases[] = {
        {"fourColour", [](Accessibility& a) { a.fourColour = true; }},
        {"largeIndex", [](Accessibility& a) { a.largeIndex = true; }},
        {"shapes", [](Accessibility& a) { a.shapes = true; }},
        {"leftHanded", [](Accessibility& a) { a.leftHanded = true; }},
        {"animSpeed 0.5", [](Accessibility& a) { a.animSpeed = 0.5f; }},
        {"animSpeed 2", [](Accessibility& a) { a.animSpeed = 2; }},
        {"reducedMotion", [](Accessibility& a) { a.reducedMotion = true; }},
        {"showPlayable", [](Accessibility& a) { a.showPlayable = true; }},
    };
    store->AddSword(4);  // a sword row to mirror
    // The same taps, draws, undo and five more cards with the same seed and clock.
    auto play = [&] {
        // Each deal shuffles the pool as the last one left it: every run starts from a new one.
        *Singleton<CCardInfoManager>::getInstance() = CCardInfoManager();
        open(0);
        frames(kQuiet);
        events()->mouseHover(centreOf(table(2)));
        playTable(1);
        tapNode(game->leftDeckPicture);
        frames(kQuiet);
        playTable(2);
        game->undo();
        frames(kQuiet);
        game->Add5MoreCard();
        frames(3 * kQuiet);
        events()->mouseHover(std::nullopt);
        std::string board = boardDump();
        game->removeFromParent();
        frames(1);
        return board;
    };
    const std::string plain = play();
    ASSERT_NE(plain.find("\"deckCount\":13"), std::string::npos) << plain.substr(0, 300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        choose(c.change);
        EXPECT_EQ(play(), plain);
        choose([](Accessibility& a) { a = Accessibility{}; });
    }
}

TEST_F(AccessibilityTest, TheCardLooksSwitchSheetsAtOnceAndOnlyTheSheetInUseIsLoaded) {
    open(0);
    TextureCache* cache = Director::getInstance()->getTextureCache();
    const struct {
        bool fourColour, largeIndex;
        const char* texture;
    } looks[] = {{true, false, "cards_4c.png"},
                 {true, true, "cards_4c_big.png"},
                 {false, true, "cards_big.png"},
                 {false, false, "cards.png"}};
    for (const auto& l : looks) {
        SCOPED_TRACE(l.texture);
        choose([&](Accessibility& a) {
            a.fourColour = l.fourColour;
            a.largeIndex = l.largeIndex;
        });
        EXPECT_EQ(textureOf(table(1)->getFaceSprite()), l.texture);
        EXPECT_EQ(textureOf(game->deckCards.front()->getBackSprite()), l.texture);
        EXPECT_EQ(textureOf(top()->getFaceSprite()), l.texture);
        int loaded = 0;
        for (const char* sheet :
             {"cards.png", "cards_4c.png", "cards_big.png", "cards_4c_big.png"}) {
            loaded += cache->getTextureForKey(sheet) != nullptr;
        }
        EXPECT_EQ(loaded, 1);
        // A card made now takes the same sheet.
        CardNode* fresh = CardNode::create(table(1)->getCardInfo());
        EXPECT_EQ(textureOf(fresh->getFaceSprite()), l.texture);
    }
}

TEST_F(AccessibilityTest, ObstaclesCarryTheirCornerGlyphWhileTheShapesAreChosen) {
    open(0);
    CardNode* ivy = table(6);
    CardNode* snow = table(7);
    ASSERT_NE(ivy, nullptr);
    ASSERT_NE(snow, nullptr);
    ASSERT_FALSE(ivy->IsPropClear());
    EXPECT_EQ(ivy->getGlyphSprite(), nullptr);
    EXPECT_EQ(table(1)->getGlyphSprite(), nullptr);
    choose([](Accessibility& a) { a.shapes = true; });
    ASSERT_NE(ivy->getGlyphSprite(), nullptr);
    ASSERT_NE(snow->getGlyphSprite(), nullptr);
    EXPECT_EQ(textureOf(ivy->getGlyphSprite()), "effect/glyph_ivy.png");
    EXPECT_EQ(textureOf(snow->getGlyphSprite()), "effect/glyph_snow.png");
    EXPECT_EQ(table(1)->getGlyphSprite(), nullptr) << "no obstacle, no glyph";
    // The glyph goes with its overlay.
    snow->ClearProp();
    EXPECT_EQ(snow->getGlyphSprite(), nullptr);
    choose([](Accessibility& a) { a.shapes = false; });
    EXPECT_EQ(ivy->getGlyphSprite(), nullptr);
}

TEST_F(AccessibilityTest, LeftHandedMirrorsDeckWasteAndSwordsAndLeavesTheTable) {
    open(0);
    frames(kQuiet);
    const float w = Director::getInstance()->getWinSize().width;
    const Vec2 deck = game->getDeckPos(), waste = game->getWastePos();
    const Vec2 firstCard = table(1)->getPosition();
    const Vec2 slot = GameLayer::swordSlotPosition(3);
    const float slotTurn = GameLayer::swordSlotRotation(3);
    choose([](Accessibility& a) { a.leftHanded = true; });
    frames(1);
    EXPECT_EQ(game->getDeckPos(), Vec2(w - deck.x, deck.y));
    EXPECT_EQ(game->getWastePos(), Vec2(w - waste.x, waste.y));
    EXPECT_EQ(game->leftDeckPicture->getPosition(), game->getDeckPos());
    EXPECT_EQ(top()->getPosition(), game->getWastePos());
    EXPECT_EQ(game->deckCards.front()->getPosition(), game->getDeckCardPosi(0));
    // The fan mirrored from its other end, so that lower swords still lie left of higher ones,
    // and moved right as a whole as far as it takes to clear the settings button.
    const Vec2 mirroredSlot = GameLayer::swordSlotPosition(GameCfg::kSwordSlots - 1 - 3);
    const float shift = mirroredSlot.x - (w - slot.x);
    EXPECT_GE(shift, 0);
    EXPECT_EQ(mirroredSlot.y, slot.y);
    EXPECT_GE(GameLayer::swordSlotPosition(0).x - kCardWidth / 2, 90);
    EXPECT_TRUE(shift == 0 || GameLayer::swordSlotPosition(0).x - kCardWidth / 2 < 101);
    EXPECT_EQ(GameLayer::swordSlotRotation(GameCfg::kSwordSlots - 1 - 3), -slotTurn);
    EXPECT_LT(GameLayer::swordSlotPosition(3).x, GameLayer::swordSlotPosition(4).x);
    EXPECT_EQ(table(1)->getPosition(), firstCard);
    // The deck on its new side draws.
    const size_t inDeck = game->deckCards.size();
    tapNode(game->leftDeckPicture);
    frames(kQuiet);
    EXPECT_EQ(game->deckCards.size(), inDeck - 1);
    EXPECT_EQ(top()->getPosition(), game->getWastePos());
}

TEST_F(AccessibilityTest, ThePlayableLightFollowsTheMouseOverPlayableCardsOnly) {
    open(0);
    frames(kQuiet);
    const int next = top()->getCardInfo().number % 13 + 1;
    setNumber(table(1), next);
    setNumber(table(2), (next + 5) % 13 + 1);  // matches neither neighbour of the top
    auto glowShown = [&] {
        return game->getHoverGlow() != nullptr && game->getHoverGlow()->isVisible();
    };
    const struct {
        bool showPlayable;
        std::optional<Vec2> mouse;
        bool lit;
    } cases[] = {
        {false, centreOf(table(1)), false},  // off by default
        {true, centreOf(table(1)), true},
        {true, centreOf(table(2)), false},  // a free card that does not match
        {true, Vec2(20, 600), false},       // over nothing
        {true, std::nullopt, false},        // the mouse has left the window
    };
    for (const auto& c : cases) {
        choose([&](Accessibility& a) { a.showPlayable = c.showPlayable; });
        events()->mouseHover(c.mouse);
        frames(1);
        EXPECT_EQ(glowShown(), c.lit) << c.showPlayable << " " << c.mouse.has_value();
        if (c.lit) {
            EXPECT_EQ(game->getHoverGlow()->getPosition(), table(1)->getPosition());
        }
    }
    // No light while a card flies.
    events()->mouseHover(centreOf(table(1)));
    tapNode(table(1));
    EXPECT_FALSE(glowShown());
}

TEST_F(AccessibilityTest, ReducedMotionFadesFlightsAndHidesLightningAndBats) {
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        choose([&](Accessibility& a) { a.reducedMotion = reduced; });
        // Three quarters through the deal a table card flies in from off the table, or fades in on
        // its own place.
        clock::pin(1700000000);
        random::seed(7);
        game = GameLayer::create(0);
        ASSERT_NE(game, nullptr);
        scene()->addChild(game);
        frames(45);
        const CardInfo& dealt = table(1)->getCardInfo();
        const Vec2 place =
            rules::tablePosition(dealt.x, dealt.y, Director::getInstance()->getWinSize());
        EXPECT_EQ(table(1)->getPosition() == place, reduced);
        frames(kQuiet);
        // A drawn card half-way: flying between deck and waste, or fading in place.
        const Vec2 waste = game->getWastePos();
        tapNode(game->leftDeckPicture);
        frames(12);
        CardNode* drawn = top();
        if (reduced) {
            EXPECT_LT(drawn->getOpacity(), 255);
            EXPECT_TRUE(drawn->getPosition() == waste ||
                        drawn->getPosition() ==
                            game->getDeckCardPosi(int(game->deckCards.size()) + 1));
        } else {
            EXPECT_EQ(drawn->getOpacity(), 255);
            EXPECT_LT(drawn->getPositionX(), waste.x);
            EXPECT_GT(drawn->getPositionX(), game->getDeckPos().x);
        }
        frames(kQuiet);
        EXPECT_EQ(drawn->getPosition(), waste);
        EXPECT_EQ(drawn->getOpacity(), 255);

        // Bats still bring the cards in their time, unseen.
        game->Add5MoreCard();
        frames(30);
        int bats = 0, seen = 0;
        for (Node* n : game->getChildren()) {
            if (auto* s = dynamic_cast<Sprite*>(n); s && textureOf(s).find("effect/bat/") == 0) {
                ++bats;
                seen += s->isVisible();
            }
        }
        EXPECT_EQ(bats, 5);
        EXPECT_EQ(seen, reduced ? 0 : 5);
        frames(3 * kQuiet);

        // The strike comes due: drawn, or not.
        const size_t before = game->background->getChildrenCount();
        size_t most = before;
        // The pictures are loaded here, so the strike does not wait on the background decode.
        for (const std::string& name : XpGameEffect::LightningPictures()) {
            Director::getInstance()->getTextureCache()->addImage(name);
        }
        game->lightningTimer = 19.5f;
        for (int i = 0; i < 300; ++i) {
            frames(1);
            most = std::max(most, game->background->getChildrenCount());
        }
        EXPECT_EQ(most, before + (reduced ? 0 : 1));
        EXPECT_LT(game->lightningTimer, 19.5f) << "the strike came due either way";
        game->removeFromParent();
        frames(1);
    }
}

}  // namespace
}  // namespace mf::test
