#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace mf::ui {
class Button;
class Text;
}  // namespace mf::ui

class GameLayer;

// The five-more-cards dialog, opened from the play screen's end button once the deck is used
// up. It offers five new deck cards for 50 gold or for a rewarded video; declining ends the
// level. The opener puts it in a modal layer and sets its game layer.
//
// The decision is taken once, when the dialog leaves the scene: granted deals the five cards,
// anything else opens the result screen. Every way out (the buttons, an outside tap, the
// reward) only closes the dialog, and a closed dialog ignores further taps and rewards, so a
// quick second tap can neither pay again nor grant twice.
class MoreCard : public mf::Node {
public:
    static constexpr int kPrice = 50;

    static MoreCard* create(int cardsLeft);
    using mf::Node::init;
    bool init(int cardsLeft);
    ~MoreCard() override;

    // The play screen that opened the dialog (kept alive while the dialog is).
    void setGameLayer(GameLayer* layer);
    GameLayer* getGameLayer() const { return gameLayer.get(); }

    // The rewarded video's handler, installed while the dialog is in the scene.
    void rewardCallback(const std::string& name);

    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "MoreCard"; }

    // --- read by tests and the state dump ---------------------------------------------------
    bool isGranted() const { return granted; }
    bool isClosed() const { return closed; }
    mf::Node* getRoot() const { return root; }
    mf::ui::Button* getCancelButton() const { return cancelButton; }
    mf::ui::Button* getContinueButton() const { return continueButton; }
    mf::ui::Button* getAdButton() const { return adButton; }
    mf::ui::Text* getTitle() const { return title; }

private:
    void onContinue();
    void onAd();
    // Removes the modal layer holding the dialog (or the dialog itself without one).
    void close();

    mf::Node* root = nullptr;
    mf::RefPtr<GameLayer> gameLayer;
    mf::ui::Text* title = nullptr;
    mf::ui::Button* cancelButton = nullptr;
    mf::ui::Button* continueButton = nullptr;
    mf::ui::Button* adButton = nullptr;
    bool granted = false;
    bool closed = false;
    bool decided = false;
};
