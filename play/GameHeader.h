#pragma once

#include <vector>

#include "engine/base/Signals.h"
#include "engine/scene/Node.h"

namespace mf::ui {
class Button;
class CheckBox;
class Text;
}  // namespace mf::ui

class GameLayer;

// The level's score, remembering every amount added so that undo can take the last one back.
class GameHeaderScore : public mf::Node {
public:
    static GameHeaderScore* create();
    bool init() override;
    const char* typeName() const override { return "GameHeaderScore"; }

    void addScore(int amount);
    void updateScore();
    // Takes back the newest amount; with none recorded (its flight has not landed yet) nothing
    // changes.
    void undoScore();

    int getScore() const { return total; }
    const std::vector<int>& getIncrements() const { return increments; }
    mf::ui::Text* getText() const { return text; }

private:
    mf::Node* root = nullptr;
    mf::ui::Text* text = nullptr;
    int total = 0;
    std::vector<int> increments;
};

// The gold earned in the current level (the store gets it through the result screen).
class GameHeaderRight : public mf::Node {
public:
    static GameHeaderRight* create();
    bool init() override;
    const char* typeName() const override { return "GameHeaderRight"; }

    void addGold(int n);
    void delGold(int n);
    void syncGold(int value);
    int getGold() const { return gold; }
    mf::ui::Text* getText() const { return text; }

private:
    mf::Node* root = nullptr;
    mf::ui::Text* text = nullptr;
    int gold = 0;
};

// The tool buttons: refresh and the remove check box, each showing the player's stock. Follows
// the store's tool counts while it is in the running scene.
class GameHeaderLeft : public mf::Node, public mf::Trackable {
public:
    static GameHeaderLeft* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "GameHeaderLeft"; }

    void setGameLayer(GameLayer* layer) { gameLayer = layer; }
    GameLayer* getGameLayer() const { return gameLayer; }
    void syncRefresh(int count);
    void syncRemove(int count);
    void setRemoveFlag(bool on);
    bool getRemoveFlag() const;
    void setTouchEnabled(bool on);

    mf::ui::Button* getRefreshButton() const { return refreshButton; }
    mf::ui::CheckBox* getRemoveBox() const { return removeBox; }

private:
    mf::Node* root = nullptr;
    mf::ui::Button* refreshButton = nullptr;
    mf::ui::CheckBox* removeBox = nullptr;
    GameLayer* gameLayer = nullptr;
    mf::Connection removeConnection;
    mf::Connection refreshConnection;
};

// The player's total gold, following the store while it is in the running scene.
class GoldLabel : public mf::Node, public mf::Trackable {
public:
    static GoldLabel* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "GoldLabel"; }

    void syncGold(int value);
    mf::ui::Text* getText() const { return text; }

private:
    mf::Node* root = nullptr;
    mf::ui::Text* text = nullptr;
    mf::Connection goldConnection;
};

// A total-gold label for a layer over the play screen (the five-more-cards dialog, the result
// screen): it covers the screen's own gold counter in the top right corner, so one gold count
// shows and the tool buttons on the left stay clear. nullptr when it cannot be made.
GoldLabel* makeTotalGoldOverHeader(const mf::Size& win);
