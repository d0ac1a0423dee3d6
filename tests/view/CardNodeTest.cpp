/*
 * Exercises card nodes in a running scene: face names, timed flips, prop overlays, the sword
 * change and particle bursts, and then the combo number and the bat flight. Cards are added to the
 * scene before anything is done to them, since their bursts land in the parent, where the tests
 * count them. Effects are judged from outside, by the scene's children and by the recorded sounds,
 * which each count also clears. Timed steps are checked by running frames, with 30 frames to half
 * a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/base/Random.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "tests/ui/UiFixture.h"
#include "view/CardNode.h"
#include "view/XpGameEffect.h"
#include "view/XpParticles.h"

namespace {

class CardNodeTest : public mf::test::UiFixture {
protected:
    // The card sheet is a long-lived cache: it is registered before the leak check counts.
    void SetUp() override {
        // The base set-up sets this path too, but only later, and the sheet below has to be found
        // before that.
        mf::FileUtils::getInstance()->setSearchPaths({MOONFOLD_TEST_ASSETS});
        mf::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("cards.plist");
        UiFixture::SetUp();
    }
    // The scene owns the card, so the returned pointer stays good while the card is in it. The
    // side is chosen last, once the card has its parent.
    CardNode* makeCard(PropCardType prop, bool front) {
        CardInfo info;
        info.suit = Suit1;
        info.number = 4;
        info.prop = prop;
        CardNode* card = CardNode::create(info);
        scene()->addChild(card);
        card->SetFront(front);
        return card;
    }
    // The explosion bursts the scene holds (a card's bursts go to its parent).
    int bursts() const {
        int n = 0;
        for (mf::Node* child : scene()->getChildren()) {
            // Bursts from earlier steps may still be in the scene, so tests that make several
            // compare with a count taken beforehand.
            n += dynamic_cast<XpParticleExplosion*>(child) != nullptr ? 1 : 0;
        }
        return n;
    }
};

TEST_F(CardNodeTest, FaceFileNames) {
    // Plain suits run on in blocks of 13 with two digits: Suit2 with 5 is 2 * 13 + 5 = 31, and
    // Suit3 with 13 is 52. The hammer ignores the number, the sword uses it without padding, and
    // an unknown suit gives an empty name.
    const struct {
        CardSuit suit;
        int number;
        const char* name;
    } cases[] = {
        {Suit0, 1, "allCards_01.png"},     {Suit2, 5, "allCards_31.png"},
        {Suit3, 13, "allCards_52.png"},    {SuitHammer, 1, "card-klucz.png"},
        {SuitHammer, 9, "card-klucz.png"}, {SuitSword, 7, "sword-7.png"},
        {SuitSword, 13, "sword-13.png"},   {CardSuit(104), 3, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CardNode::getCardFileName(c.suit, c.number), c.name)
            << int(c.suit) << " " << c.number;
    }
}

TEST_F(CardNodeTest, TurnOverFlipsOnlyAFaceDownCardAndClearsLocks) {
    // Face up: no flip, but the rocks go (with their particles and sound).
    CardNode* up = makeCard(PropRocks, true);
    // The overlay has to be put on first: until then the prop counts as clear, and there would be
    // nothing for TurnOver to remove.
    up->ShowProp();
    plays("");
    up->TurnOver(0.5f);
    EXPECT_TRUE(up->IsPropClear());
    EXPECT_FALSE(up->isTurning());
    EXPECT_TRUE(up->isFront());
    EXPECT_EQ(plays("sound/stone.mp3"), 1);
    EXPECT_EQ(bursts(), 1);

    // Face down: turns over in the given time, swapping sides half-way, and ends flat.
    CardNode* down = makeCard(PropNone, false);
    down->TurnOver(0.5f);
    EXPECT_TRUE(down->isTurning());
    // The flip takes 30 frames and swaps sides near frame 15, so the checks at 10 and 20 lie on
    // either side of the swap, and the one at 32 comes after the end.
    frames(10);
    EXPECT_FALSE(down->isFront());
    frames(10);
    EXPECT_TRUE(down->isFront());
    EXPECT_TRUE(down->getFaceSprite()->isVisible());
    EXPECT_FALSE(down->getBackSprite()->isVisible());
    frames(12);
    EXPECT_FALSE(down->isTurning());
    EXPECT_FLOAT_EQ(down->getRotation3D().y, 0);

    // A second flip toward the face while one runs does nothing, at any point of the first.
    for (int at : {0, 5, 16, 25}) {
        CardNode* twice = makeCard(PropNone, false);
        twice->TurnOver(0.5f);
        frames(at);
        twice->TurnOver(0.5f);
        // Longer than a whole flip of 30 frames, so a wrongly started second one would have run
        // its course before the checks.
        frames(40);
        EXPECT_TRUE(twice->isFront()) << "second flip after " << at << " frames";
        EXPECT_TRUE(twice->getFaceSprite()->isVisible());
        EXPECT_FALSE(twice->isTurning());
    }

    // Turning back goes to the other side whichever shows.
    down->TurnOverBack(0.3f);
    EXPECT_TRUE(down->isTurning());
    // A turn of 0.3 seconds is 18 frames, so 20 see it finished.
    frames(20);
    EXPECT_FALSE(down->isFront());
    EXPECT_FALSE(down->isTurning());
}

TEST_F(CardNodeTest, OverlaysAreShownOnceAndClearedOnlyWhenThere) {
    const struct {
        PropCardType prop;
        bool overlay;
        const char* sound;
    } cases[] = {
        {PropRocks, true, "sound/stone.mp3"},
        {PropIce, true, "sound/water.mp3"},
        {PropSnow, true, "sound/snow.mp3"},
        {PropIvy, true, "sound/grass.mp3"},
        {PropRice, true, "sound/water.mp3"},
        {PropRedSnow, true, "sound/snow.mp3"},
        {PropNone, false, ""},
        {PropHammer, false, ""},
        {PropIvyCopy, false, ""},
    };
    for (const auto& c : cases) {
        CardNode* card = makeCard(c.prop, true);
        // Taken before the overlay is shown. Two calls to ShowProp may then add one child at most,
        // or none for props that have no overlay.
        const size_t children = card->getChildren().size();
        card->ShowProp();
        card->ShowProp();
        EXPECT_EQ(card->getChildren().size(), children + (c.overlay ? 1 : 0)) << int(c.prop);
        EXPECT_EQ(card->IsPropClear(), !c.overlay) << int(c.prop);
        const int before = bursts();
        plays("");
        card->ClearProp();
        EXPECT_TRUE(card->IsPropClear());
        EXPECT_EQ(card->getCardInfo().prop, c.prop) << "clearing keeps the prop";
        // Rows without an overlay have an empty sound name, which would match any play, so they
        // are left to the silent check below.
        if (c.overlay) {
            EXPECT_EQ(plays(c.sound), 1) << int(c.prop);
            EXPECT_EQ(bursts(), before + 1) << int(c.prop);
        }
        // A second clear has no overlay to take off: no sound, no particles.
        plays("");
        card->ClearProp();
        // The empty name matches all recorded plays, so zero here means that no sound of any kind
        // was made.
        EXPECT_EQ(plays(""), 0) << int(c.prop);
        EXPECT_EQ(bursts(), before + (c.overlay ? 1 : 0)) << int(c.prop);
    }
}

TEST_F(CardNodeTest, SwordFaceShowsOverTheBackUntilASideIsChosen) {
    CardNode* card = makeCard(PropIce, false);
    // The card is face down and stays unturned, yet its face must now be visible. Suit and prop
    // change while the number 4 is kept.
    card->UpdateToSword();
    EXPECT_EQ(card->getCardInfo().suit, SuitSword);
    EXPECT_EQ(card->getCardInfo().prop, PropNone);
    EXPECT_EQ(card->getCardInfo().number, 4);
    EXPECT_TRUE(card->getFaceSprite()->isVisible());
    EXPECT_EQ(card->getChildren().back(), card->getFaceSprite()) << "drawn above the back";
    card->SetFront(false);
    EXPECT_FALSE(card->getFaceSprite()->isVisible());
    EXPECT_TRUE(card->getBackSprite()->isVisible());

    // A new face keeps the side that showed.
    card->UpdateSuitNumber(Suit3, 13);
    EXPECT_FALSE(card->getFaceSprite()->isVisible());
    EXPECT_EQ(card->getCardInfo().number, 13);
}

TEST_F(CardNodeTest, BurstPictureIsOneOfTheVariants) {
    CardNode* card = makeCard(PropNone, true);
    std::set<std::string> seen;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // Fixed seeds make the run repeatable, and changing them on each pass gives the choice of
        // picture a chance to vary.
        mf::random::seed(seed);
        card->showExplosion("effect/ice-particle", 4);
    }
    for (mf::Node* child : scene()->getChildren()) {
        if (auto* burst = dynamic_cast<XpParticleExplosion*>(child)) {
            seen.insert(burst->getTexture()->getPath());
        }
    }
    // With nothing collected the loop below would pass without checking a single path.
    ASSERT_FALSE(seen.empty());
    for (const std::string& path : seen) {
        bool known = false;
        for (int k = 1; k <= 4; ++k) {
            const std::string name = "effect/ice-particle" + std::to_string(k) + ".png";
            // Compares only the end of the path, since the texture's path may carry the asset
            // directory in front. The length check comes first so the subtraction cannot wrap
            // around.
            known = known || (path.size() >= name.size() &&
                              path.compare(path.size() - name.size(), name.size(), name) == 0);
        }
        EXPECT_TRUE(known) << path;
    }
    // A burst that used the same valid picture each time would pass the loop above but fail here.
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(CardNodeTest, ComboNumberWidthAndBatTilt) {
    const float w = mf::Sprite::create("effect/combo.png")->getContentSize().width;
    const struct {
        int n;
        float width;
    } cases[] = {{7, w + 70}, {12, w + 140}};
    for (const auto& c : cases) {
        XpComboNumber* combo = XpComboNumber::create(c.n);
        EXPECT_FLOAT_EQ(combo->getContentSize().width, c.width) << c.n;
        EXPECT_FLOAT_EQ(combo->getContentSize().height, 70) << c.n;
    }

    // A bat flying straight up tilts by the angle's value in radians, and calls back once.
    int called = 0;
    const size_t before = scene()->getChildrenCount();
    XpGameEffect::FlyBat(
        scene(), mf::Vec2(100, 100), mf::Vec2(100, 300), 0, 0.5f, [&called] { ++called; }, 380);
    ASSERT_EQ(scene()->getChildrenCount(), before + 1);
    // The flight goes 0 across and 200 up, an angle of pi / 2, so the rotation must read about
    // 1.571 and not 90.
    EXPECT_NEAR(scene()->getChildren().back()->getRotation(), M_PI / 2, 1e-4);
    // The flight of 0.5 seconds takes 30 frames. The ten spare ones would also show a callback
    // that ran twice.
    frames(40);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(scene()->getChildrenCount(), before) << "the bat is gone after its flight";
}

}  // namespace
