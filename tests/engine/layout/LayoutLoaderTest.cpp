/*
 * Loads layout documents, either fixture files such as dialog.csb or JSON written in the test, and
 * checks the node tree that comes out. A failed load is judged twice: by the childless node
 * returned, and by the fixture's log, where countLogs looks for the document's name. Inline
 * documents are therefore given a name as well. Tests that change shared state, the current
 * localization or the sprite frame cache, restore or empty it before they end.
 */
#include "engine/layout/LayoutLoader.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/i18n/Localization.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "tests/engine/ui/UiTestFixture.h"

using namespace mf;

namespace {

// A document whose root holds a chain of `depth` nodes in all (the root counted).
std::string chain(int depth) {
    // The root and the leaf are two of the nodes, so the loop makes the depth - 2 between them:
    // chain(4) gives n0, n1, n2 and leaf. `close` grows alongside `open`, so each bracket opened
    // has its partner.
    std::string open, close;
    for (int i = 1; i < depth - 1; ++i) {
        open += "{\"name\": \"n" + std::to_string(i) + "\", \"children\": [";
        close += "]}";
    }
    return R"({"format": "moonfold-layout-1", "root": {"name": "n0", "children": [)" + open +
           "{\"name\": \"leaf\"}" + close + "]}}";
}

}  // namespace

using LayoutLoaderTest = UiTest;

TEST_F(LayoutLoaderTest, BuildsTheTreeWithKindsNamesAndProperties) {
    Node* root = LayoutLoader::createNode("dialog.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "dialog");
    EXPECT_EQ(root->getContentSize(), Size(200, 100));
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0, 0));  // a plain node's default
    EXPECT_TRUE(root->isCascadeOpacityEnabled());

    auto* bk = dynamic_cast<Sprite*>(root->getChildByName("bk"));
    ASSERT_NE(bk, nullptr);
    EXPECT_EQ(bk->getContentSize(), Size(200, 100));  // from its picture
    EXPECT_EQ(bk->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(bk->getLocalZOrder(), -1);

    auto* ok = root->getChildByName<ui::Button>("btn_ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTag(), 7);
    EXPECT_EQ(ok->getPosition(), Vec2(60, 20));
    EXPECT_EQ(ok->getContentSize(), Size(100, 40));
    EXPECT_TRUE(ok->isTouchEnabled());
    EXPECT_EQ(ok->getTitleText(), "OK");
    EXPECT_EQ(ok->getTitleFontSize(), 18);
    ASSERT_NE(ok->getChildByName<ui::Text>("txt"), nullptr);
    EXPECT_EQ(ok->getChildByName<ui::Text>("txt")->getString(), "3");

    auto* check = root->getChildByName<ui::CheckBox>("check");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isSelected());

    auto* title = root->getChildByName<ui::Text>("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Lv.1");
    EXPECT_EQ(title->getFontSize(), 24);
    EXPECT_EQ(title->getTextColor(), (Color4B{255, 200, 0, 255}));

    auto* num = root->getChildByName<ui::TextAtlas>("num");
    ASSERT_NE(num, nullptr);
    EXPECT_EQ(num->getString(), "42");

    auto* star = root->getChildByName<ui::ImageView>("star");
    ASSERT_NE(star, nullptr);
    EXPECT_FALSE(star->isTouchEnabled());
    EXPECT_EQ(star->getScaleX(), 0.5f);
    EXPECT_EQ(star->getScaleY(), 2.0f);
    EXPECT_EQ(star->getRotation(), 30.0f);
    EXPECT_EQ(star->getOpacity(), 128);
    EXPECT_EQ(star->getColor(), (Color3B{10, 20, 30}));
    EXPECT_FALSE(star->isVisible());
    EXPECT_EQ(star->getAnchorPoint(), Vec2(0, 1));

    Node* panel = root->getChildByName("panel");
    ASSERT_NE(panel, nullptr);
    auto* shade = dynamic_cast<LayerColor*>(panel->getChildByName("shade"));
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getContentSize(), Size(50, 20));
    EXPECT_EQ(shade->getOpacity(), 80);
    // findDescendant searches below the direct children too; "odd" sits inside the panel, not
    // directly under the root.
    EXPECT_EQ(root->findDescendant("odd")->getParent(), panel);

    // Drawing order: z first, then file order.
    root->sortAllChildren();
    EXPECT_EQ(root->getChildren().front(), bk);
    EXPECT_EQ(root->getChildren()[1], ok);
}

TEST_F(LayoutLoaderTest, AnUnknownKindBecomesAPlainNodeWithALogLine) {
    Node* root = LayoutLoader::createNode("dialog.csb");
    Node* odd = root->findDescendant("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_STREQ(odd->typeName(), "Node");
    EXPECT_EQ(odd->getPosition(), Vec2(1, 2));
    EXPECT_EQ(countLogs("unknown kind \"Wobble\""), 1u);
    EXPECT_EQ(countLogs("dialog.csb"), 1u);  // nothing else in the fixture is wrong
}

TEST_F(LayoutLoaderTest, ABrokenOrMissingDocumentGivesAnEmptyNodeAndOneLogLine) {
    const struct {
        const char* name;
        std::string text;  // empty: load the file `name`
    } cases[] = {
        {"broken.csb", ""},
        {"no/such/layout.csb", ""},
        {"not json", "{\"format\": "},
        {"an array", "[1, 2]"},
        {"wrong format", R"({"format": "something-else", "root": {}})"},
        {"no root", R"({"format": "moonfold-layout-1"})"},
        {"root not an object", R"({"format": "moonfold-layout-1", "root": 5})"},
        {"nested 100000 deep", std::string(100000, '[') + std::string(100000, ']')},
    };
    // The deepest case is 200000 brackets with no object in them. A parser that recursed once per
    // bracket without a limit could run out of stack, so this has to end as an ordinary failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects exactly one line, so the lines of the case before must go.
        logs.clear();
        Node* n = c.text.empty() ? LayoutLoader::createNode(c.name)
                                 : LayoutLoader::createNodeFromString(c.text, c.name);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getChildrenCount(), 0u);
        EXPECT_EQ(logs.size(), 1u);
        EXPECT_EQ(countLogs(c.name), 1u);
    }
}

TEST_F(LayoutLoaderTest, NestingDeeperThanTheLimitIsRefused) {
    // A tree of exactly kMaxDepth nodes, the root counted, still loads whole: finding the leaf
    // shows that nothing was cut off.
    Node* deepest = LayoutLoader::createNodeFromString(chain(LayoutLoader::kMaxDepth), "ok");
    EXPECT_NE(deepest->findDescendant("leaf"), nullptr);
    EXPECT_TRUE(logs.empty());

    Node* tooDeep =
        LayoutLoader::createNodeFromString(chain(LayoutLoader::kMaxDepth + 1), "deep.csb");
    // With one node more the whole tree is refused, not trimmed at the limit: even the root's
    // first child is gone.
    EXPECT_EQ(tooDeep->getChildrenCount(), 0u);
    EXPECT_EQ(countLogs("deep.csb"), 1u);
    // The message carries the number, so a change of kMaxDepth has to be made here as well.
    EXPECT_EQ(countLogs("deeper than 64"), 1u);
}

// Each bad value falls back alone while its neighbours are kept. In "a", x is a string and becomes
// 0 but y stays 7; scale has one number in its array and becomes 1; visible is a number, not a
// boolean, and stays true.
TEST_F(LayoutLoaderTest, AValueOfTheWrongTypeIsLoggedAndDefaulted) {
    Node* root = LayoutLoader::createNodeFromString(
        R"({"format": "moonfold-layout-1", "root": {"children": [
             {"name": "a", "x": "left", "y": 7, "scale": [2], "visible": 0},
             {"name": "huge", "kind": "Text", "text": "A", "fontSize": 3e26}]}})",
        "typed.csb");
    Node* a = root->getChildByName("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPosition(), Vec2(0, 7));
    EXPECT_EQ(a->getScaleX(), 1.0f);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(countLogs("typed.csb: bad value for \"x\""), 1u);
    // A text too tall for any screen is drawn at the default size.
    ASSERT_NE(root->getChildByName<ui::Text>("huge"), nullptr);
    EXPECT_EQ(root->getChildByName<ui::Text>("huge")->getFontSize(), 20);
    EXPECT_EQ(countLogs("typed.csb: bad value for \"fontSize\""), 1u);
    // One line per bad value: x, scale, visible and fontSize.
    EXPECT_EQ(countLogs("typed.csb"), 4u);
}

// Words with a key show the current localization's text; the file's own words stay for a key
// it lacks.
TEST_F(LayoutLoaderTest, KeyedWordsComeFromTheCurrentLocalization) {
    Localization texts;
    ASSERT_TRUE(texts.loadFromText(R"({"ok": "\u597d", "title": "\u6807\u9898"})", "test"));
    Localization* before = Localization::getCurrent();
    Localization::setCurrent(&texts);
    Node* root = LayoutLoader::createNodeFromString(
        R"({"format": "moonfold-layout-1", "root": {"children": [
             {"name": "t", "kind": "Text", "text": "TITLE", "textKey": "title"},
             {"name": "b", "kind": "Button", "text": "OK", "textKey": "ok"},
             {"name": "u", "kind": "Text", "text": "KEPT", "textKey": "unknown"},
             {"name": "p", "kind": "Text", "text": "PLAIN"}]}})",
        "keyed.csb");
    // `texts` is a local, so the global pointer has to leave it before the test returns. Doing so
    // ahead of the checks also shows that the words are fetched during loading and stay after a
    // switch.
    Localization::setCurrent(before);
    // The UTF-8 bytes of U+6807 and U+9898, the two characters stored under "title".
    EXPECT_EQ(root->getChildByName<ui::Text>("t")->getString(), "\xE6\xA0\x87\xE9\xA2\x98");
    EXPECT_EQ(root->getChildByName<ui::Button>("b")->getTitleText(), "\xE5\xA5\xBD");
    EXPECT_EQ(root->getChildByName<ui::Text>("u")->getString(), "KEPT");
    EXPECT_EQ(root->getChildByName<ui::Text>("p")->getString(), "PLAIN");
}

TEST_F(LayoutLoaderTest, ALoadedButtonInARunningSceneTakesTaps) {
    Node* root = LayoutLoader::createNode("dialog.csb");
    root->setPosition(400, 300);
    scene->addChild(root);
    auto* ok = root->getChildByName<ui::Button>("btn_ok");
    int ended = 0;
    ok->addTouchEventListener(
        [&](Ref*, ui::TouchEventType t) { ended += t == ui::TouchEventType::ENDED; });
    // The root stands at (400, 300) with its anchor at (0, 0) and the button at (60, 20) inside
    // it, so the button's position in the scene is (460, 320).
    tap(Vec2(460, 320));
    EXPECT_EQ(ended, 1);
}

TEST_F(LayoutLoaderTest, PicturesMayBeFramesOfALoadedSheet) {
    Texture* sheet = Director::getInstance()->getTextureCache()->addImage("bk.png");
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::create(sheet, Rect(10, 10, 40, 24)), "sheet_button.png");
    Node* root = LayoutLoader::createNodeFromString(
        R"({"format": "moonfold-layout-1", "root": {"children": [
             {"kind": "Button", "name": "b", "image": "sheet_button.png"},
             {"kind": "ImageView", "name": "i", "image": "sheet_button.png"},
             {"kind": "Sprite", "name": "s", "image": "sheet_button.png"},
             {"kind": "ImageView", "name": "file", "image": "tick.png"}]}})",
        "frames.csb");
    for (const char* name : {"b", "i", "s"}) {
        SCOPED_TRACE(name);
        // The size of the frame; the whole sheet is 200 x 100, so a node showing all of it would
        // fail here.
        EXPECT_EQ(root->getChildByName(name)->getContentSize(), Size(40, 24));
    }
    // No frame is called tick.png, so the name is taken as a picture file.
    EXPECT_EQ(root->getChildByName("file")->getContentSize(), Size(30, 30));
    EXPECT_TRUE(logs.empty());
    // The frame cache is shared between tests; a frame left in it could answer for the same name
    // in a later one.
    SpriteFrameCache::getInstance()->removeAll();
}
