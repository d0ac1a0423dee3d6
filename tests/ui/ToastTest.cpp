/*
 * Shows text and tool toasts in a running scene and steps frames to check their layout, their
 * movement and the moment they leave the scene. Each toast is held by a reference of the test's
 * own, because the scene lets go of it when its action ends and the test still reads it
 * afterwards. The last test takes the scene away and expects a null result and a log line instead.
 */
#include "ui/Toast.h"

#include "engine/render/Sprite.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiFixture.h"

namespace {

using mf::Vec2;

class ToastTest : public mf::test::UiFixture {
protected:
    // Looks at direct children only and returns the first that is a T or derives from it, or
    // nullptr when there is none.
    template <class T>
    static T* childOf(mf::Node* node) {
        for (mf::Node* c : node->getChildren()) {
            if (auto* t = dynamic_cast<T*>(c)) {
                return t;
            }
        }
        return nullptr;
    }
    // Compares pointers without touching the node.
    bool inScene(mf::Node* n) const {
        const auto& c = scene()->getChildren();
        return std::find(c.begin(), c.end(), n) != c.end();
    }
};

TEST_F(ToastTest, ATextToastOnItsBackingRisesForOneSecondFadingInTheSecondHalf) {
    ToastNode* toast = ToastNode::ShowToast("PASS PRE LEVEL PLEASE");
    ASSERT_NE(toast, nullptr);
    mf::RefPtr<ToastNode> keep(toast);
    EXPECT_EQ(toast->getParent(), scene());
    EXPECT_EQ(toast->getLocalZOrder(), 10);
    EXPECT_EQ(toast->getPosition(), Vec2(568, 320));
    EXPECT_EQ(toast->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(toast->isCascadeOpacityEnabled());
    auto* text = childOf<mf::ui::Text>(toast);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "PASS PRE LEVEL PLEASE");
    EXPECT_EQ(text->getFontName(), GameCfg::getInstance()->getFontNameBorghs());
    EXPECT_EQ(text->getFontSize(), 30);
    EXPECT_EQ(text->getAnchorPoint(), Vec2(0, 0));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(text->getTextColor(), (mf::Color4B{255, 255, 255, 255}));
    // The words stand on a dark backing a little larger than they are.
    const mf::Size words = text->getContentSize();
    EXPECT_GT(words.width, 0);
    // The padding is twice the text's offset, 18 and 8, so the margins match on both sides: words
    // of 300 by 30 would give a toast of 336 by 46.
    EXPECT_EQ(toast->getContentSize(), mf::Size(words.width + 36, words.height + 16));
    EXPECT_EQ(text->getPosition(), Vec2(18, 8));
    auto* backing = dynamic_cast<mf::LayerColor*>(toast->getChildByName("backing"));
    ASSERT_NE(backing, nullptr);
    EXPECT_EQ(backing->getContentSize(), toast->getContentSize());
    EXPECT_LT(backing->getLocalZOrder(), text->getLocalZOrder());

    frames(30);  // fully readable for half its life, then fading
    EXPECT_NEAR(toast->getPositionY(), 370, 2);
    EXPECT_NEAR(toast->getOpacity(), 255, 6);
    // Now 45 of 60 frames have run, half of the fade, so about 255 / 2 is left. One frame of fade
    // is 255 / 30 = 8.5, which the tolerance of 10 absorbs.
    frames(15);
    EXPECT_NEAR(toast->getOpacity(), 127, 10);
    // That makes 61 frames, one more than the second the toast lives, as the action starts at the
    // first frame.
    frames(16);
    EXPECT_FALSE(inScene(toast));
    EXPECT_EQ(toast->getParent(), nullptr);
}

TEST_F(ToastTest, AToolToastShowsThePictureAndCountThenGrowsRisesAndFades) {
    struct Case {
        ToolType tool;
        int count;
        const char* picture;
        const char* text;
    };
    const Case cases[] = {{ToolRefresh, 2, "shop/refresh.png", "x2"},
                          {ToolRemove, 13, "shop/remove.png", "x13"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        mf::RefPtr<ToastNode> toast(ToastNode::ShowTool(c.tool, c.count));
        ASSERT_TRUE(toast);
        auto* sprite = childOf<mf::Sprite>(toast.get());
        auto* text = childOf<mf::ui::Text>(toast.get());
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(sprite->getTexture(), nullptr);
        // A picture that failed to load could still give a texture, so being non-null is not
        // enough.
        EXPECT_FALSE(sprite->getTexture()->isPlaceholder());
        EXPECT_NE(sprite->getTexture()->getPath().find(c.picture), std::string::npos);
        EXPECT_EQ(text->getString(), c.text);
        EXPECT_EQ(text->getFontSize(), 28);
        const mf::Size s = sprite->getContentSize();
        // The count stands 5 to the right of the picture, centred on its height: beside a picture
        // of 80 by 60 it sits at (85, 30).
        EXPECT_EQ(text->getPosition(), Vec2(s.width + 5, s.height / 2));
        EXPECT_EQ(text->getAnchorPoint(), Vec2(0, 0.5f));
        EXPECT_FLOAT_EQ(toast->getContentSize().width, s.width + 5 + text->getContentSize().width);
        EXPECT_FLOAT_EQ(toast->getContentSize().height, s.height);

        frames(61);  // the action starts at the first frame
        EXPECT_NEAR(toast->getPositionY(), 420, 0.5);
        EXPECT_NEAR(toast->getScale(), 1.5f, 0.01);
        EXPECT_EQ(toast->getOpacity(), 255);  // the fade comes after the rise
        // Two steps of nine frames bracket the fade: after 70 frames in all it has begun and the
        // toast is still in the scene, and after 79 the toast is gone.
        frames(9);
        EXPECT_LT(toast->getOpacity(), 255);
        EXPECT_EQ(toast->getParent(), scene());
        frames(9);
        EXPECT_EQ(toast->getParent(), nullptr);
    }
}

TEST_F(ToastTest, WithoutARunningSceneNothingIsShownAndTheCallLogs) {
    // With the director reset there is no running scene for a toast to join.
    mf::Director::getInstance()->reset();
    EXPECT_EQ(ToastNode::ShowToast("hello"), nullptr);
    EXPECT_EQ(ToastNode::ShowTool(ToolRemove, 1), nullptr);
    EXPECT_TRUE(logged("ToastNode: no running scene to show a toast in"));
}

}  // namespace
