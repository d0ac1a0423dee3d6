/*
 * Builds the short picture effects of the game and gives them their actions as they are made.
 * FlyBat and ShowComboNum add their node to the parent themselves, while GetLightning and
 * GetUndoEffect return a sprite for the caller to add. The bat, the lightning and the combo number
 * remove themselves when done; the undo hint loops until someone takes it away.
 */
#include "view/XpGameEffect.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "progress/UserData.h"
#include "ui/Services.h"
#include "view/XpActions.h"

namespace {

constexpr int kBatFrames = 8;

std::string batPicture(int n) {
    return "effect/bat/bat" + std::to_string(n) + ".png";
}

}  // namespace

// Without a parent nothing happens and done is not called, so a caller that waits for done must
// pass one.
void XpGameEffect::FlyBat(mf::Node* parent, const mf::Vec2& start, const mf::Vec2& end, float delay,
                          float flightTime, std::function<void()> done, int zOrder) {
    if (parent == nullptr) {
        return;
    }
    mf::Sprite* bat = mf::Sprite::create(batPicture(1));
    bat->setScale(float(0.5 + 0.5 * mf::random::fraction()));
    bat->setPosition(start);
    // With reduced motion the bat keeps its draws and its time but does not cross the screen.
    bat->setVisible(!store()->access().reducedMotion);
    parent->addChild(bat, zOrder);

    // Starts the wing beat at a random picture so that several bats do not flap in step. With
    // first = 5 the order is 6, 7, 8, 1, 2, 3, 4, 5.
    const int first = int(kBatFrames * mf::random::fraction());
    auto* flap = mf::Animation::create();
    for (int i = 0; i < kBatFrames; ++i) {
        flap->addSpriteFrameWithFile(batPicture((first + i) % kBatFrames + 1));
    }
    flap->setDelayPerUnit(0.05f);
    bat->runAction(mf::RepeatForever::create(mf::Animate::create(flap)));
    // Growth runs beside the flight and begins at once, not after the delay. Without a delay it is
    // five sixths done when the bat arrives.
    bat->runAction(mf::ScaleBy::create(flightTime * 1.2f, 2));
    // The angle in radians is used as degrees, so the bat only tilts slightly.
    bat->setRotation(std::atan2(end.y - start.y, end.x - start.x));
    // done runs after delay + flightTime, while the bat is still on its parent; the removal comes
    // last. The callback is copied into the action because FlyBat has long returned by then.
    bat->runAction(mf::Sequence::create(mf::DelayTime::create(delay),
                                        mf::MoveTo::create(flightTime, end),
                                        mf::CallFunc::create([done] {
                                            if (done) {
                                                done();
                                            }
                                        }),
                                        mf::RemoveSelf::create(true)));
}

// The one list of names, 000.png to 007.png, shared by loading and releasing so that the two
// cannot drift apart.
std::vector<std::string> XpGameEffect::LightningPictures() {
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "effect/lightning/%03d.png", i);
        names.push_back(name);
    }
    return names;
}

void XpGameEffect::ReleaseLightning() {
    mf::TextureCache* cache = mf::Director::getInstance()->getTextureCache();
    for (const std::string& name : LightningPictures()) {
        cache->removeTexture(name);
    }
}

// Plays eight pictures at 0.05 seconds, 0.4 in all. The textures are dropped from the cache after
// the last picture has shown, so each further flash has to ask for them again.
mf::Sprite* XpGameEffect::GetLightning() {
    const std::vector<std::string> pictures = LightningPictures();
    mf::Sprite* flash = mf::Sprite::create(pictures[1]);
    auto* strike = mf::Animation::create();
    for (const std::string& name : pictures) {
        strike->addSpriteFrameWithFile(name);
    }
    strike->setDelayPerUnit(0.05f);
    flash->runAction(mf::Sequence::create(mf::Animate::create(strike),
                                          mf::CallFunc::create(&XpGameEffect::ReleaseLightning),
                                          mf::RemoveSelf::create(true)));
    return flash;
}

mf::Sprite* XpGameEffect::GetUndoEffect() {
    mf::Sprite* hint = mf::Sprite::create("effect/undo.png");
    // One round takes 2.5 seconds: a second to fade out, a second unseen and half a second to
    // return.
    hint->runAction(mf::RepeatForever::create(mf::Sequence::create(
        mf::FadeOut::create(1.0f), mf::DelayTime::create(1.0f), mf::FadeIn::create(0.5f))));
    return hint;
}

// The number rises by 200 and grows to 1.5 within a second, then removes itself, so there is
// nothing for the caller to keep.
void XpGameEffect::ShowComboNum(mf::Node* parent, const mf::Vec2& position, int zOrder,
                                int number) {
    if (parent == nullptr) {
        return;
    }
    XpComboNumber* combo = XpComboNumber::create(number);
    if (combo == nullptr) {
        return;
    }
    combo->setPosition(position);
    parent->addChild(combo, zOrder);
    combo->runAction(mf::Sequence::create(
        LwFadeInOutMoveScale::create(1.0f, mf::Vec2(0, 200), 1.5f), mf::RemoveSelf::create(true)));
}

XpComboNumber* XpComboNumber::create(int number) {
    return mf::createRef<XpComboNumber>(number);
}

// Lines up the word, the times sign and the digits, starting from x = 0. The digits come last
// because their place depends on the width of the word picture.
bool XpComboNumber::init(int number) {
    if (!mf::Node::init()) {
        return false;
    }
    const std::string digits = std::to_string(number);
    mf::Label* label = mf::Label::createWithBMFont("fonts/combo-num.fnt", digits);
    mf::Sprite* word = mf::Sprite::create("effect/combo.png");
    word->setAnchorPoint(mf::Vec2(0, 0.5f));
    word->setPosition(0, 0);
    addChild(word);
    const float w = word->getContentSize().width;
    mf::Sprite* times = mf::Sprite::create("effect/combo-x.png");
    times->setPosition(w + 20, 0);
    addChild(times);
    if (label != nullptr) {
        label->setAnchorPoint(mf::Vec2(0, 0));
        label->setPosition(w + 40, 0);
        addChild(label);
    }
    // Allows 70 for each digit: a word 100 wide with "12" gives 240. The middle anchor makes the
    // group grow around its centre.
    setContentSize(mf::Size(w + 70 * float(digits.size()), 70));
    setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    // The fade sets the opacity of this node, which has no picture of its own; cascading passes it
    // on to the children, which would otherwise stay fully visible.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}
