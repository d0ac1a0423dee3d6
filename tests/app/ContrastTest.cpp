// Words on buttons stand out from the button at 4.5:1 or more (the WCAG AA level for text): the
// text colours are read from the built screens, the button colours from the pack's pictures.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/WelcomeScene.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "levelmap/LevelPrepare.h"
#include "play/GameLayer.h"
#include "play/MoreCard.h"
#include "tests/app/PictureFile.h"
#include "tests/levelmap/MapTestSupport.h"
#include "ui/AccessPanel.h"
#include "ui/Toast.h"

namespace {

using maptest::GameFixture;

// Takes an sRGB channel on the 0 to 255 scale and returns its linear light from 0 to 1. Near black
// the curve is a straight line, above it a power, so 0 gives 0 and 255 gives 1.
double channel(double c) {
    c /= 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The three weights add up to 1, so white comes out as 1 and black as 0, the range that contrast()
// expects.
double luminance(double r, double g, double b) {
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

// The order of the arguments does not matter, since the lighter one is always divided by the
// darker. The result runs from 1 for equal luminances to 21 for white against black (1.05 / 0.05).
double contrast(double la, double lb) {
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Alpha is left out: a translucent colour counts as if it were solid.
double luminance(const mf::Color4B& c) {
    return luminance(c.r, c.g, c.b);
}

// The luminance of the mean colour of the opaque pixels in the middle of a picture, where a
// button's words sit; nullopt when the picture cannot be read.
std::optional<double> buttonLuminance(const std::string& picture) {
    const std::optional<mf::test::PictureFile> p =
        mf::test::loadPicture(std::string(MOONFOLD_TEST_ASSETS) + "/" + picture);
    if (!p) {
        return std::nullopt;
    }
    double sum[3] = {0, 0, 0};
    int n = 0;
    // Rows from 30% to 70% and columns from 25% to 75%: in a 200 by 100 picture, y 30 to 69 and x
    // 50 to 149. Multiplying before dividing keeps the integer bounds from collapsing to 0.
    for (int y = p->h * 3 / 10; y < p->h * 7 / 10; ++y) {
        for (int x = p->w / 4; x < p->w * 3 / 4; ++x) {
            const uint8_t* px = p->at(x, y);
            if (px[3] < 200) {
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                sum[k] += px[k];
            }
            ++n;
        }
    }
    // A middle with no pixel of alpha 200 or more has no mean colour, and going on would divide by
    // zero.
    if (n == 0) {
        return std::nullopt;
    }
    // The mean is taken over the stored sRGB bytes and turned into luminance once, not averaged
    // from per-pixel luminances.
    return luminance(sum[0] / n, sum[1] / n, sum[2] / n);
}

// Holds copies of the colours rather than node pointers, so an entry stays valid after a later
// show() replaces the screen it was read from.
struct Words {
    std::string what;
    std::string picture;  // the button's picture ("" for a notice on its own backing)
    mf::Color4B fill;
    std::optional<mf::Color4B> outline;
};

// A null text is recorded as a failure but does not stop the test, so the remaining words are
// still gathered. Callers can therefore pass a lookup or cast result straight in.
Words ofText(const std::string& what, const std::string& picture, const mf::ui::Text* t) {
    Words w{what, picture, {}, {}};
    if (t == nullptr) {
        ADD_FAILURE() << what << ": no text";
        return w;
    }
    w.fill = t->getTextColor();
    if (t->getVirtualRenderer() != nullptr) {
        w.outline = t->getVirtualRenderer()->getTextStyle().outlineColor;
    }
    return w;
}

// The counterpart of ofText() for words that are a button's own title, with the same handling of
// null. The title colour has no alpha, so the fill is given 255.
Words ofButton(const std::string& what, const std::string& picture, mf::ui::Button* b) {
    Words w{what, picture, {}, {}};
    if (b == nullptr) {
        ADD_FAILURE() << what << ": no button";
        return w;
    }
    const mf::Color3B c = b->getTitleColor();
    w.fill = mf::Color4B{c.r, c.g, c.b, 255};
    if (b->getTitleRenderer() != nullptr) {
        w.outline = b->getTitleRenderer()->getTextStyle().outlineColor;
    }
    return w;
}

class ContrastTest : public GameFixture {};

TEST_F(ContrastTest, ButtonWordsStandOutFromTheirButtons) {
    skipLeakCheck();  // the play screen fills the card caches
    // Everything is gathered first and measured in the loop at the end. Each picture path is
    // written by hand and not read from the node, so it has to follow any change of a button's
    // picture.
    std::vector<Words> all;

    show(WelcomeScene::createScene());
    mf::Node* play = director()->getRunningScene()->findDescendant("btn_play");
    ASSERT_NE(play, nullptr);
    all.push_back(ofText("welcome PLAY", "welcome/btn_play.png", find<mf::ui::Text>(play)));

    show(GameLayer::scene(0));
    ASSERT_NE(find<GameLayer>(), nullptr);
    all.push_back(ofButton("END", "game/btn_end.png", find<GameLayer>()->getEndButton()));
    find<GameLayer>()->openPause();
    // These buttons are looked up in the running scene between openPause() and closePause(). A
    // missing name or a node of another type becomes null in the cast, which ofButton() reports.
    for (const char* name : {"btn_resume", "btn_restart", "btn_map"}) {
        all.push_back(ofButton(std::string("pause ") + name, "game/btn_end.png",
                               dynamic_cast<mf::ui::Button*>(
                                   director()->getRunningScene()->findDescendant(name))));
    }
    find<GameLayer>()->closePause();
    AccessPanel* access = AccessPanel::create();
    ASSERT_NE(access, nullptr);
    all.push_back(ofButton("animation speed", "game/btn_end.png",
                           access->getChildByName<mf::ui::Button>("animSpeed")));

    MoreCard* more = MoreCard::create(3);
    ASSERT_NE(more, nullptr);
    mf::Node* cont = more->getRoot()->getChildByName("btn_continue");
    ASSERT_NE(cont, nullptr);
    all.push_back(ofText("five more CONTINUE", "common/btn_continue.png",
                         cont->getChildByName<mf::ui::Text>("txt_start")));

    UnlockNode* unlock = UnlockNode::create();
    ASSERT_NE(unlock, nullptr);
    all.push_back(ofText("UNLOCK", "common/btn_continue.png",
                         unlock->getRoot()->getChildByName<mf::ui::Text>("txt_start")));

    LevelPrepare* prepare = LevelPrepare::create(0);
    ASSERT_NE(prepare, nullptr);
    all.push_back(ofButton("prepare PLAY", "common/btn_continue.png",
                           prepare->getRoot()->getChildByName<mf::ui::Button>("btn_continue")));

    mf::Node* result = mf::LayoutLoader::createNode("game/game_result.csb");
    all.push_back(ofButton("result MAP", "common/btn_cancel.png",
                           dynamic_cast<mf::ui::Button*>(result->findDescendant("btn_cancel"))));
    all.push_back(ofText("result NEXT", "common/btn_continue.png",
                         dynamic_cast<mf::ui::Text*>(result->findDescendant("txt_end"))));
    mf::Node* rate = mf::LayoutLoader::createNode("map/rate.csb");
    all.push_back(ofButton("rate LATER", "common/btn_cancel.png",
                           dynamic_cast<mf::ui::Button*>(rate->findDescendant("btn_cancel"))));

    ToastNode* toast = ToastNode::ShowToast("PASS PRE LEVEL PLEASE");
    ASSERT_NE(toast, nullptr);
    all.push_back(ofText("locked-level notice", "", find<mf::ui::Text>(toast)));
    auto* backing = dynamic_cast<mf::LayerColor*>(toast->getChildByName("backing"));
    ASSERT_NE(backing, nullptr);

    for (const Words& w : all) {
        SCOPED_TRACE(w.what);
        // One luminance for the notice, two for a button picture; the words must stand out from
        // each of them.
        std::vector<double> behind;
        if (w.picture.empty()) {
            // The backing over the lightest screen there can be: white.
            const mf::Color3B c = backing->getColor();
            // Ordinary alpha blending over 255. A black backing at opacity 204 gives a = 0.8 and
            // 51 in each channel, a luminance of about 0.033, against which white words reach
            // about 12.6:1.
            const double a = backing->getOpacity() / 255.0;
            behind.push_back(luminance(c.r * a + 255 * (1 - a), c.g * a + 255 * (1 - a),
                                       c.b * a + 255 * (1 - a)));
        } else {
            for (const char* suffix : {".png", "_p.png"}) {  // as shown and while pressed
                // Cuts the four characters of the extension, so "game/btn_end.png" yields itself
                // and "game/btn_end_p.png". Both pictures must exist, or the assertion below ends
                // the whole test.
                const std::string picture = w.picture.substr(0, w.picture.size() - 4) + suffix;
                const std::optional<double> l = buttonLuminance(picture);
                ASSERT_TRUE(l.has_value()) << picture;
                behind.push_back(*l);
            }
        }
        for (double l : behind) {
            // For white words this means a background luminance of at most about 0.183, because
            // 1.05 / 4.5 - 0.05 = 0.183.
            EXPECT_GE(contrast(luminance(w.fill), l), 4.5);
        }
        // An outline frames the words: it must not be a colour that blends with them (red
        // round white on green reads as red on green).
        if (w.outline) {
            // The outline is measured against the fill, not against the button. Pure red has
            // luminance 0.2126, so around white it gives 1.05 / 0.2626, about 4.0, and fails.
            EXPECT_GE(contrast(luminance(*w.outline), luminance(w.fill)), 4.5);
        }
    }
}

}  // namespace
