#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace mf {
class Sprite;
}

// Short-lived effects of the play screen. Each removes itself when its last action ends (but
// the undo hint, which its owner removes).
class XpGameEffect {
public:
    // A flapping bat from `start` to `end`; `done` runs when it arrives, then it goes.
    static void FlyBat(mf::Node* parent, const mf::Vec2& start, const mf::Vec2& end, float delay,
                       float flightTime, std::function<void()> done, int zOrder);
    // The lightning strip, played once; the caller places it. Its pictures leave the texture
    // cache when it ends: a strike comes seldom, and they are large.
    static mf::Sprite* GetLightning();
    // The lightning's pictures, for decoding them ahead of a strike.
    static std::vector<std::string> LightningPictures();
    // Drops the lightning's pictures from the texture cache; sprites still showing them keep
    // them until they go.
    static void ReleaseLightning();
    // The pulsing hint on the waste pile; the caller places and removes it.
    static mf::Sprite* GetUndoEffect();
    // The rising combo number.
    static void ShowComboNum(mf::Node* parent, const mf::Vec2& position, int zOrder, int number);
};

// "COMBO x N": the combo picture, the x and the number in the bitmap font.
class XpComboNumber : public mf::Node {
public:
    static XpComboNumber* create(int number);
    using mf::Node::init;
    bool init(int number);
    const char* typeName() const override { return "XpComboNumber"; }
};
