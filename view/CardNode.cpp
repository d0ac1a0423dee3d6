/*
 * Draws one card from two sprites, a face and a back, of which the flips swap the visible one
 * while the card is edge-on. A cover named by the card's prop can lie on top, with a corner glyph
 * when the shapes setting is on; clearing the cover plays a sound and leaves a burst in the card's
 * parent. The turning flags and the flip tag tie TurnOver(), TurnOverBack() and SetFront()
 * together, so that a direct change of side can cancel a flip that is still running.
 */
#include "view/CardNode.h"

#include <cstdio>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/base/Singleton.h"
#include "engine/director/Director.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "ui/MusicManager.h"
#include "ui/Services.h"
#include "view/SpriteFrameCreator.h"
#include "view/XpParticles.h"

namespace {

// An overlay strip: 9 frames side by side, played once from the first to the last.
struct Strip {
    const char* picture;
    float frameWidth;
    float frameHeight;
    float firstX;  // the frame shown before the build-up plays
};

constexpr int kStripFrames = 9;
// The corner glyph sits in the top right corner, above the overlay.
const mf::Vec2 kGlyphPos(70, 110);
constexpr int kGlyphZOrder = 2;
constexpr float kStripDelay = 0.05f;
const mf::Vec2 kOverlayPos(43, 67);

}  // namespace

CardNode* CardNode::create(const CardInfo& info) {
    return mf::createRef<CardNode>(info);
}

CardNode::~CardNode() = default;

std::string CardNode::getCardFileName(CardSuit suit, int number) {
    char name[64];
    // Plain suits share one run of numbers, 13 to a suit, padded to two digits: suit value 0 with
    // number 3 gives "allCards_03.png", suit value 1 with number 5 gives 13 + 5,
    // "allCards_18.png".
    if (int(suit) <= int(Suit3)) {
        std::snprintf(name, sizeof name, "%s%02d%s", "allCards_", int(suit) * 13 + number, ".png");
        return name;
    }
    if (suit == SuitHammer) {
        return "card-klucz.png";
    }
    if (suit == SuitSword) {
        std::snprintf(name, sizeof name, "%s%d%s", "sword-", number, ".png");
        return name;
    }
    return "";
}

bool CardNode::init(const CardInfo& info) {
    if (!mf::Node::init()) {
        return false;
    }
    _info = info;
    SpriteFrameCreator* cards = SpriteFrameCreator::getInstance();
    _face = cards->getSprite(getCardFileName(_info.suit, _info.number));
    _back = cards->getSprite("revers-1.png");
    // The face sets the size of the card, and both sides are centred on it, so a flip does not
    // shift the picture.
    const mf::Size size = _face->getContentSize();
    _face->setPosition(size.width / 2, size.height / 2);
    _back->setPosition(size.width / 2, size.height / 2);
    addChild(_face);
    addChild(_back);
    setContentSize(size);
    setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    SetFront(true);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setScale(0.9f);
    return true;
}

void CardNode::SetFront(bool front) {
    // Showing a side ends a flip in progress, so that the flip's half-way swap cannot turn the
    // card back over afterwards.
    if (_turning) {
        stopActionByTag(kFlipTag);
        // A stopped flip does not run its last callback, so the flag is cleared here and the card
        // is laid flat. The tilt in x and z is kept.
        _turning = false;
        const mf::Vec3 r = getRotation3D();
        setRotation3D(mf::Vec3(r.x, 0, r.z));
    }
    _front = front;
    _face->setVisible(front);
    _back->setVisible(!front);
}

// Takes the place of a face the caller has already removed from the card; _face points at the old
// sprite until the last line. Overlay and glyph have higher z-orders and stay on top of the new
// face.
void CardNode::placeFace(mf::Sprite* face, bool visible) {
    const mf::Size s = face->getContentSize();
    face->setPosition(s.width / 2, s.height / 2);
    face->setVisible(visible);
    addChild(face);
    _face = face;
}

void CardNode::UpdateSuitNumber(CardSuit suit, int number) {
    _info.suit = suit;
    _info.number = number;
    // Read before the old face is removed, so a card lying face down does not show its new face.
    const bool visible = _face->isVisible();
    _face->removeFromParentAndCleanup(true);
    placeFace(SpriteFrameCreator::getInstance()->getSprite(getCardFileName(suit, number)), visible);
}

void CardNode::UpdateToSword() {
    // With the prop reset, a later ClearProp() removes an overlay without a burst or a sound.
    _info.prop = PropNone;
    _info.suit = SuitSword;
    _face->removeFromParentAndCleanup(true);
    placeFace(
        SpriteFrameCreator::getInstance()->getSprite(getCardFileName(SuitSword, _info.number)),
        true);
}

void CardNode::TurnOver(float duration) {
    // Comes before the check below, so these covers break even when the card itself does not turn.
    if (_info.prop == PropRocks || _info.prop == PropSnow || _info.prop == PropRedSnow) {
        ClearProp();
    }
    // A card already face up, or already turning toward its face, stays as it is: a second flip
    // would swap the sides once more and leave the card face down.
    if (_front || (_turning && _turningToFront)) {
        return;
    }
    _turning = true;
    _turningToFront = true;
    const mf::Vec3 r = getRotation3D();
    // The card turns to -90 degrees, where it is edge-on, swaps sides, jumps to +90 and goes on to
    // 0. With a duration of 0.4 s each half takes 0.2 s. The z angle is passed through, so a
    // slanted card keeps its slant.
    mf::Action* flip =
        mf::Sequence::create(mf::RotateTo::create(duration / 2, mf::Vec3(0, -90, r.z)),
                             mf::CallFunc::create([this] { TurnOverProgressCallback(); }),
                             mf::RotateTo::create(duration / 2, mf::Vec3(0, 0, r.z)),
                             mf::CallFunc::create([this] { TurnOverProgressEnd(); }));
    // SetFront() finds the flip by this tag.
    flip->setTag(kFlipTag);
    runAction(flip);
}

void CardNode::TurnOverBack(float duration) {
    _turning = true;
    // This flip goes to whichever side is hidden. The target is noted so that TurnOver() can tell
    // a card already on its way to the face from one turning away from it.
    _turningToFront = !_front;
    const mf::Vec3 r = getRotation3D();
    mf::Action* flip =
        mf::Sequence::create(mf::RotateTo::create(duration / 2, mf::Vec3(0, 90, r.z)),
                             mf::CallFunc::create([this] { TurnOverProgressCallback(); }),
                             mf::RotateTo::create(duration / 2, mf::Vec3(0, 0, r.z)),
                             mf::CallFunc::create([this] { TurnOverProgressEnd(); }));
    flip->setTag(kFlipTag);
    runAction(flip);
}

// The half-way step shared by the three turning animations. It must run while the card is edge-on,
// where neither the swap nor the jump in angle can be seen. From -90 the jump to +90 lets the
// second half go on in the same direction instead of swinging back.
void CardNode::TurnOverProgressCallback() {
    if (_front) {
        _face->setVisible(false);
        _back->setVisible(true);
    } else {
        _face->setVisible(true);
        _back->setVisible(false);
    }
    const mf::Vec3 r = getRotation3D();
    setRotation3D(mf::Vec3(r.x, 90, r.z));
    _front = !_front;
}

void CardNode::TurnOverProgressEnd() {
    _turning = false;
}

// Turns by relative angles, so the spin adds to the slant the card has: a spin of 360 gives 180 in
// each half, while y goes 0, -90, then from 90 to 0. It sets neither the flag nor the tag, so
// SetFront() does not stop it.
void CardNode::TurnFlyAway(float duration, float spin) {
    runAction(mf::Sequence::create(mf::RotateBy::create(duration / 2, mf::Vec3(0, -90, spin / 2)),
                                   mf::CallFunc::create([this] { TurnOverProgressCallback(); }),
                                   mf::RotateBy::create(duration / 2, mf::Vec3(0, -90, spin / 2))));
}

void CardNode::ShowProp() {
    // One overlay at a time: a second call changes nothing until ClearProp() has removed the
    // first.
    if (_prop != nullptr) {
        return;
    }
    const Strip* strip = nullptr;
    static const Strip kRocks{"effect/card-rocks.png", 96, 126, 0};
    // 672 / 96 = 7, so ice and rice first show the eighth frame, while rocks start from the first.
    static const Strip kIce{"effect/ice.png", 96, 140, 672};
    static const Strip kRice{"effect/rice.png", 96, 140, 672};
    const char* still = nullptr;
    switch (_info.prop) {
        case PropRocks:
            strip = &kRocks;
            break;
        case PropIce:
            strip = &kIce;
            break;
        case PropRice:
            strip = &kRice;
            break;
        case PropSnow:
            still = "effect/snow.png";
            break;
        case PropRedSnow:
            still = "effect/red_snow.png";
            break;
        // Ivy is anchored at its bottom edge and fades in, so it does its own placing and leaves
        // before the shared code below.
        case PropIvy: {
            _prop = mf::Sprite::create("effect/ivy.png");
            _prop->setAnchorPoint(mf::Vec2(0.5f, 0));
            _prop->setOpacity(0);
            _prop->runAction(mf::FadeIn::create(0.1f));
            _prop->setPosition(43, 0);
            addChild(_prop, 1);
            showGlyph();
            return;
        }
        default:
            return;
    }
    if (still != nullptr) {
        _prop = mf::Sprite::create(still);
    } else {
        _prop = mf::Sprite::create(
            strip->picture, mf::Rect(strip->firstX, 0, strip->frameWidth, strip->frameHeight));
        mf::Texture* tex = _prop->getTexture();
        std::vector<mf::SpriteFrame*> frames;
        for (int i = 0; i < kStripFrames; ++i) {
            // Frame i starts at i widths: for a width of 96, frame 2 is cut from x 192. Nine
            // frames of 0.05 s take 0.45 s.
            frames.push_back(mf::SpriteFrame::create(
                tex,
                mf::Rect(strip->frameWidth * float(i), 0, strip->frameWidth, strip->frameHeight)));
        }
        _prop->runAction(mf::Animate::create(mf::Animation::create(frames, kStripDelay)));
    }
    _prop->setPosition(kOverlayPos);
    addChild(_prop, 1);
    showGlyph();
}

std::string CardNode::glyphFileName(PropCardType prop) {
    switch (prop) {
        case PropRocks:
            return "effect/glyph_rocks.png";
        case PropIce:
            return "effect/glyph_ice.png";
        case PropSnow:
            return "effect/glyph_snow.png";
        case PropIvy:
            return "effect/glyph_ivy.png";
        case PropRice:
            return "effect/glyph_rice.png";
        case PropRedSnow:
            return "effect/glyph_red_snow.png";
        default:
            return "";
    }
}

void CardNode::showGlyph() {
    // Brings the glyph in line with the overlay and the setting, so it can be called at any time.
    // _prop has to be set or cleared first, as ShowProp() and ClearProp() do. A glyph already in
    // place is kept.
    const bool wanted =
        _prop != nullptr && store()->access().shapes && !glyphFileName(_info.prop).empty();
    if (!wanted) {
        if (_glyph != nullptr) {
            _glyph->removeFromParentAndCleanup(true);
            _glyph = nullptr;
        }
        return;
    }
    if (_glyph == nullptr) {
        _glyph = mf::Sprite::create(glyphFileName(_info.prop));
        _glyph->setPosition(kGlyphPos);
        addChild(_glyph, kGlyphZOrder);
    }
}

// Swaps the pictures inside the existing sprites, so the visible side, the position and a running
// flip are not disturbed. The glyph is checked again because the shapes setting may have changed.
void CardNode::refreshLook() {
    SpriteFrameCreator* cards = SpriteFrameCreator::getInstance();
    cards->setFrame(_face, getCardFileName(_info.suit, _info.number));
    cards->setFrame(_back, "revers-1.png");
    showGlyph();
}

void CardNode::ClearProp() {
    if (_prop == nullptr) {
        return;
    }
    _prop->removeFromParentAndCleanup(true);
    // Cleared before showGlyph(), which then removes the glyph as well, and before the effects, so
    // a second call returns at the top and plays nothing. _info.prop keeps its value, and the
    // switch below reads it.
    _prop = nullptr;
    showGlyph();
    switch (_info.prop) {
        case PropRocks:
            showExplosion("effect/stone-particle", 2);
            sound()->PlayRockCrack();
            break;
        case PropIce:
            showExplosion("effect/ice-particle", 4);
            sound()->PlayIceCrack();
            break;
        case PropSnow:
            showExplosion("effect/snow-", 3);
            sound()->PlaySnowCrack();
            break;
        case PropIvy:
            sound()->PlayGrassCrack();
            showExplosion("effect/leave-", 4);
            break;
        case PropRice:
            showExplosion("effect/rice-particle", 4);
            sound()->PlayIceCrack();
            break;
        case PropRedSnow:
            showExplosion("effect/red_snow_particle", 2);
            sound()->PlaySnowCrack();
            break;
        default:
            break;
    }
}

void CardNode::showExplosion(const std::string& baseName, int variants) {
    // Picks one of the numbered pictures with equal chances: with 4 variants, 0.6 is not below
    // 0.25 or 0.5 but is below 0.75, so k is 3. The draw comes before the parent check, so a card
    // without a parent uses up a random number too.
    const double f = mf::random::fraction();
    int k = 1;
    for (int i = 1; i <= variants; ++i) {
        if (f < double(i) / double(variants)) {
            k = i;
            break;
        }
    }
    if (getParent() == nullptr) {
        return;
    }
    XpParticleExplosion* burst = XpParticleExplosion::create();
    if (burst == nullptr) {
        return;
    }
    // The burst becomes a sibling of the card, so it takes the card's position in the parent and
    // can play on after the card is gone.
    burst->setPosition(getPosition());
    burst->setTexture(mf::Director::getInstance()->getTextureCache()->addImage(
        baseName + std::to_string(k) + ".png"));
    burst->setAutoRemoveOnFinish(true);
    getParent()->addChild(burst, getLocalZOrder());
}

// A hop of 20 up and back in 0.2 s. Both moves are relative and cancel out, so the card ends where
// it began.
void CardNode::RunClickAction() {
    runAction(mf::Sequence::create(mf::MoveBy::create(0.1f, mf::Vec2(0, 20)),
                                   mf::MoveBy::create(0.1f, mf::Vec2(0, -20))));
}
