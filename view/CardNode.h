#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "model/CardInfo.h"

namespace mf {
class Sprite;
}

// The card on the screen: its own copy of the card record, a face, a back and at most one
// obstacle overlay. It knows how to show a side, flip with a turn about its vertical axis,
// fly away at the end of a level, put on and clear its overlay, and hop when a tap is
// refused. It makes no game decisions.
class CardNode : public mf::Node {
public:
    // The tag of the flip action of TurnOver and TurnOverBack.
    static constexpr int kFlipTag = 0x5f11;

    static CardNode* create(const CardInfo& info);
    using mf::Node::init;
    bool init(const CardInfo& info);
    ~CardNode() override;

    static std::string getCardFileName(CardSuit suit, int number);

    CardInfo& getCardInfo() { return _info; }
    const CardInfo& getCardInfo() const { return _info; }
    bool isFront() const { return _front; }
    bool isTurning() const { return _turning; }
    mf::Sprite* getPropSprite() const { return _prop; }
    mf::Sprite* getFaceSprite() const { return _face; }
    mf::Sprite* getBackSprite() const { return _back; }
    // The corner glyph that names the obstacle by its shape, or nullptr.
    mf::Sprite* getGlyphSprite() const { return _glyph; }
    // The glyph picture of an obstacle kind ("" for a prop without an overlay).
    static std::string glyphFileName(PropCardType prop);

    void SetFront(bool front);
    void UpdateSuitNumber(CardSuit suit, int number);
    void UpdateToSword();
    // Flips face up (a card face up, or turning toward its face, does not flip again). Rocks,
    // snow and red snow go first.
    void TurnOver(float duration);
    // Flips to the other side, whichever shows.
    void TurnOverBack(float duration);
    void TurnOverProgressCallback();
    void TurnOverProgressEnd();
    // The half-turn and spin of the level-end clearing.
    void TurnFlyAway(float duration, float spin);
    void ShowProp();
    void ClearProp();
    bool IsPropClear() const { return _prop == nullptr; }
    void showExplosion(const std::string& baseName, int variants);
    // The small hop of a refused tap.
    void RunClickAction();
    // Draws the card again in the player's chosen look: the card sheet in use and the
    // obstacle's corner glyph.
    void refreshLook();

    const char* typeName() const override { return "CardNode"; }

private:
    void placeFace(mf::Sprite* face, bool visible);
    // Puts on or takes off the corner glyph as the overlay and the choices ask.
    void showGlyph();

    CardInfo _info;
    bool _front = true;
    mf::Sprite* _face = nullptr;
    mf::Sprite* _back = nullptr;
    mf::Sprite* _prop = nullptr;
    mf::Sprite* _glyph = nullptr;
    bool _turning = false;
    bool _turningToFront = false;  // where the running flip ends
};
