#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/director/Director.h"
#include "engine/render/Label.h"
#include "engine/ui/Button.h"
#include "solver/HintService.h"
#include "tests/play/ToolsFixture.h"
#include "tests/support/ReadFile.h"
#include "ui/ModelLayer.h"

namespace {

using mf::test::ToolsFixture;

class HintScreenTest : public ToolsFixture {
protected:
    // Level 40: three free cards in a row with the numbers `row`; `deck` is the waste pile's
    // top, then the deck in draw order.
    void openStaged(const std::vector<int>& row, const std::vector<int>& deck) {
        writeLevel(40, rowLevel(3, 6));
        open(40);
        for (int i = 0; i < 3; ++i) {
            setNumber(table(i + 1), row[size_t(i)]);
        }
        setNumber(top(), deck[0]);
        const std::vector<Board::CardRef>& pile = game->getBoard().deck();  // bottom to top
        for (size_t i = 1; i < deck.size(); ++i) {
            setNumber(game->viewOf(pile[pile.size() - i]), deck[i]);
        }
    }
    void key(mf::KeyCode k) {
        events()->keyPressed(k);
        events()->keyReleased(k);
        frames(1);
    }
    // The answer of a pressed H: the clock is pinned, so it lands in the same frame.
    rapidjson::Document askHint() {
        key(mf::KeyCode('H'));
        return dump();
    }
    mf::Node* glow() const { return game->getChildByName("hint_glow"); }
    mf::Node* deadDeal() const {
        auto* modal = static_cast<ModelLayer*>(game->deadDealPanel);
        return modal != nullptr ? modal->getModelNode() : nullptr;
    }
};

// A hinted play glows on its card, a hinted draw on the deck; the glow goes with the next move
// and the dump keeps the last hint and the count.
TEST_F(HintScreenTest, TheHintGlowsOnTheCardOrTheDeckUntilTheNextMove) {
    const struct {
        std::vector<int> row, deck;
        const char* move;
        int cardId;
    } cases[] = {
        {{4, 5, 6}, {3, 9, 9, 9, 9, 9}, "play", 1},
        {{9, 10, 11}, {3, 8, 2, 2, 2, 2}, "draw", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        openStaged(c.row, c.deck);
        EXPECT_EQ(dump()["game"]["hintsUsed"].GetInt(), 0);
        EXPECT_FALSE(dump()["game"].HasMember("hint"));
        const rapidjson::Document d = askHint();
        const auto& hint = d["game"]["hint"];
        EXPECT_STREQ(hint["move"].GetString(), c.move);
        EXPECT_EQ(hint["cardId"].GetInt(), c.cardId);
        EXPECT_STREQ(hint["verdict"].GetString(), "clear");
        EXPECT_TRUE(hint["proven"].GetBool());
        EXPECT_EQ(d["game"]["hintsUsed"].GetInt(), 1);
        ASSERT_NE(glow(), nullptr);
        const mf::Vec2 at = c.cardId != 0 ? table(c.cardId)->getPosition()
                                          : game->getDeckCards().back()->getPosition();
        EXPECT_EQ(glow()->getPosition(), at);
        if (c.cardId != 0) {
            tapNode(table(c.cardId));
        } else {
            key(mf::KeyCode('D'));
        }
        EXPECT_EQ(glow(), nullptr);
        EXPECT_EQ(dump()["game"]["hintsUsed"].GetInt(), 1);
        // The button asks as the key does.
        frames(60);
        tapNode(game->getHintButton());
        EXPECT_EQ(dump()["game"]["hintsUsed"].GetInt(), 2);
        game->removeFromParentAndCleanup(true);
    }
}

// A draw that loses the only clear: the panel says so and offers the one undo back, which
// leads to a board the hint proves can be cleared. With no way back, it says that instead.
TEST_F(HintScreenTest, ADeadDealOffersTheUndoBackToAPointThatCanStillWin) {
    openStaged({4, 5, 6}, {3, 9, 9, 9, 9, 9});
    key(mf::KeyCode('D'));
    frames(60);
    const rapidjson::Document d = askHint();
    EXPECT_STREQ(d["game"]["hint"]["verdict"].GetString(), "lost");
    EXPECT_TRUE(d["game"]["hint"]["proven"].GetBool());
    ASSERT_NE(deadDeal(), nullptr);
    auto* undo = deadDeal()->getChildByName<mf::ui::Button>("btn_undo_back");
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->getTitleText(), "UNDO 1");
    // Keys asked for while the panel is up play nothing under it.
    key(mf::KeyCode('H'));
    EXPECT_EQ(dump()["game"]["hintsUsed"].GetInt(), 1);
    tapNode(undo);
    frames(90);
    EXPECT_EQ(deadDeal(), nullptr);
    EXPECT_EQ(game->getBoard().waste().size(), 1u);
    EXPECT_STREQ(askHint()["game"]["hint"]["verdict"].GetString(), "clear");
    game->removeFromParentAndCleanup(true);

    openStaged({4, 4, 4}, {9, 9, 9, 9, 9, 9});
    EXPECT_STREQ(askHint()["game"]["hint"]["verdict"].GetString(), "lost");
    ASSERT_NE(deadDeal(), nullptr);
    EXPECT_EQ(deadDeal()->getChildByName("btn_undo_back"), nullptr);
    auto* status = deadDeal()->getChildByName<mf::Label>("dead_deal_status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->getString(), "No earlier point can win one either.");
    tapNode(deadDeal()->getChildByName("btn_play_on"));
    EXPECT_EQ(deadDeal(), nullptr);
}

// The count belongs to the run: a restart deals it anew with no hint asked.
TEST_F(HintScreenTest, RestartStartsTheCountAgain) {
    openStaged({4, 5, 6}, {3, 9, 9, 9, 9, 9});
    askHint();
    EXPECT_EQ(game->getHintsUsed(), 1);
    game->restartLevel();
    frames(70);
    game = find<GameLayer>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getHintsUsed(), 0);
    EXPECT_FALSE(dump()["game"].HasMember("hint"));
}

// `key h` in a script asks the real program for a hint; the dump shows it, and with the clock
// pinned two runs give the same dump.
TEST(HintScript, AScriptedKeyHShowsTheHintInTheDump) {
    namespace fs = std::filesystem;
    const fs::path tmp =
        fs::temp_directory_path() / ("moonfold_hint_" + std::to_string(long(::getpid())));
    fs::create_directories(tmp / "data");
    std::string dumps[2];
    for (std::string& text : dumps) {
        std::ofstream(tmp / "script.txt")
            << "wait 3\nkey h\nstate " << (tmp / "state.json").string() << "\nquit\n";
        const std::string command =
            std::string(MOONFOLD_BINARY_DIR) + "/moonfold --headless --script " +
            (tmp / "script.txt").string() + " --seed 7 --clock 1700000000 --level 3 --data-dir " +
            (tmp / "data").string() + " > " + (tmp / "log.txt").string() + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0)
            << mf::test::readAll(tmp / "log.txt").substr(0, 2000);
        text = mf::test::readAll(tmp / "state.json");
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    rapidjson::Document dump;
    dump.Parse(dumps[0].c_str());
    ASSERT_TRUE(dump.IsObject() && dump.HasMember("game"));
    const auto& game = dump["game"];
    EXPECT_EQ(game["hintsUsed"].GetInt(), 1);
    ASSERT_TRUE(game.HasMember("hint"));
    const std::string move = game["hint"]["move"].GetString();
    EXPECT_TRUE(move == "play" || move == "draw") << move;
    EXPECT_EQ(game["hint"]["cardId"].GetInt() != 0, move == "play");
    EXPECT_STREQ(game["hint"]["verdict"].GetString(), "clear");
    fs::remove_all(tmp);
}

}  // namespace
