/*
 * Turns a rule topic into pictures and text. topicCards makes the row of sample cards, and
 * ruleStrip sets such a row and one line of text on a dark band. RulePanel wraps a single strip,
 * while HowToPlayNode stacks the same rows and texts down a whole page by hand.
 * HowToPlayNode::present puts the page in a modal layer on the running scene, and the page's close
 * button later removes that layer, page included.
 */
#include "view/RulePanels.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/director/Director.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "model/GameCfg.h"
#include "ui/DialogParts.h"
#include "ui/ModelLayer.h"
#include "view/CardNode.h"

namespace {

std::string topicText(RuleTopic topic) {
    return GameCfg::getInstance()->getText(ruleTextKey(topic), ruleTextEnglish(topic));
}

// Closing a dialog built here removes its modal layer, and with it the dialog.
void closeParentLayer(mf::Node* dialog) {
    // The direct parent is what gets removed, so the dialog must sit straight in its layer. A
    // dialog without a parent is left as it is.
    if (mf::Node* layer = dialog->getParent()) {
        // The button that asked is inside the layer and still on the call stack.
        layer->retain();
        // Hands the reference taken above to the autorelease pool, which gives it back later.
        // Releasing it here could free the layer, the button and the running callback before the
        // call returns.
        layer->autorelease();
        layer->removeFromParentAndCleanup(true);
    }
}

CardInfo card(CardSuit suit, int number, PropCardType prop) {
    CardInfo c;
    c.suit = suit;
    c.number = number;
    c.prop = prop;
    return c;
}

}  // namespace

// Builds full-size cards; callers scale the row to fit. The cards stand 84 apart around 0: two
// cards get x = -42 and 42, a single card gets 0.
mf::Node* topicCards(RuleTopic topic) {
    std::vector<CardInfo> cards;
    switch (topic) {
        case RuleTopic::FirstMove:
            cards = {card(Suit0, 7, PropNone), card(Suit2, 8, PropNone)};
            break;
        case RuleTopic::IceAndSnow:
            cards = {card(Suit1, 4, PropIce), card(Suit3, 9, PropSnow)};
            break;
        case RuleTopic::Ivy:
            cards = {card(Suit2, 5, PropIvy)};
            break;
        case RuleTopic::RocksAndHammer:
            cards = {card(SuitHammer, 1, PropHammer), card(Suit0, 11, PropRocks)};
            break;
        case RuleTopic::RiceAndRedSnow:
            cards = {card(Suit3, 2, PropRice), card(Suit1, 12, PropRedSnow)};
            break;
        case RuleTopic::Swords:
            cards = {card(SuitSword, 6, PropNone)};
            break;
    }
    mf::Node* row = mf::Node::create();
    constexpr float kStep = 84;
    // With no cards the unsigned size() - 1 would wrap, but the loop then does not run and the
    // value goes unused.
    const float first = -kStep * float(cards.size() - 1) / 2;
    for (size_t i = 0; i < cards.size(); ++i) {
        CardNode* c = CardNode::create(cards[i]);
        // The position comes from i, so a card that could not be made leaves its place empty and
        // the others do not shift.
        if (c == nullptr) {
            continue;
        }
        c->ShowProp();
        c->setPosition(first + kStep * float(i), 0);
        row->addChild(c);
    }
    return row;
}

// --- RulePanel --------------------------------------------------------------------------------

mf::Node* ruleStrip(const std::string& line, mf::Node* cards) {
    // Lays the strip out from left to right with x as the cursor. Without cards the text starts at
    // 14. With cards their centre is at 14 + 42 = 56 and the text starts at 14 + 84 + 14 = 112.
    // Room for two cards is kept even when the topic has one, so the texts of different topics
    // line up.
    constexpr float kPad = 14;
    constexpr float kCardScale = 0.5f;
    constexpr float kCardsWidth = 84 * 2 * kCardScale;
    mf::Node* strip = mf::Node::create();
    // The band goes in first so that it lies behind the cards and the text. Its width of 10 is a
    // placeholder until the text has been measured.
    auto* back = mf::LayerColor::create(mf::Color4B{20, 24, 52, 225}, 10, RulePanel::kHeight);
    strip->addChild(back);
    float x = kPad;
    if (cards != nullptr) {
        cards->setScale(kCardScale);
        cards->setPosition(x + kCardsWidth / 2, RulePanel::kHeight / 2);
        strip->addChild(cards);
        x += kCardsWidth + kPad;
    }
    mf::Node* text = addLine(strip, line, 20, mf::Vec2(x, RulePanel::kHeight / 2), 0);
    // A text 200 wide beside cards gives 112 + 200 + 14 = 326. A line that could not be made
    // counts as width 0.
    const float width = x + (text != nullptr ? text->getContentSize().width : 0) + kPad;
    back->setContentSize(mf::Size(width, RulePanel::kHeight));
    strip->setContentSize(mf::Size(width, RulePanel::kHeight));
    strip->setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    return strip;
}

RulePanel* RulePanel::create(RuleTopic topic) {
    return mf::createRef<RulePanel>(topic);
}

// The panel takes its size from the finished strip, so the strip has to be built first.
bool RulePanel::init(RuleTopic topic) {
    if (!mf::Node::init()) {
        return false;
    }
    _topic = topic;
    setName("rule_panel");
    mf::Node* strip = ruleStrip(topicText(topic), topicCards(topic));
    setContentSize(strip->getContentSize());
    setAnchorPoint(mf::Vec2(0.5f, 0.5f));
    // ruleStrip anchors its strip in the middle. Moved to the corner, the strip at (0, 0) covers
    // the panel exactly; otherwise half of it would hang out to the left and below.
    strip->setAnchorPoint(mf::Vec2(0, 0));
    addChild(strip);
    return true;
}

// --- HowToPlayNode ----------------------------------------------------------------------------

HowToPlayNode* HowToPlayNode::create() {
    return mf::createRef<HowToPlayNode>();
}

// Fills the page from top to bottom with y as the cursor: stars at 522, the six topics from 460
// down to 170, the key hints at 132, 106 and 80. Another topic or hint pushes the last lines
// toward the close button at 36, so the steps must then be made smaller.
bool HowToPlayNode::init() {
    if (!mf::Node::init()) {
        return false;
    }
    setName("how_to_play");
    const mf::Size size(820, 600);
    fillPanel(this, size);
    addLine(this, GameCfg::text("rules_title", "HOW TO PLAY"), 28, mf::Vec2(size.width / 2, 570));

    constexpr float kIconX = 100;
    constexpr float kTextX = 200;
    float y = 522;
    if (mf::Sprite* star = mf::Sprite::create("map/star.png")) {
        // Brings the star to a height of 36 whatever the picture's size; the lower bound of 1
        // keeps a picture without height from dividing by zero.
        star->setScale(36 / std::max(star->getContentSize().height, 1.0f));
        star->setPosition(kIconX, y);
        addChild(star);
    }
    addLine(this, GameCfg::text("rule_stars", "No card left: 3 stars. One left: 2. Two left: 1."),
            18, mf::Vec2(kTextX, y), 0);
    y -= 62;
    // The first move, then each obstacle and the swords, with their cards.
    const RuleTopic topics[] = {
        RuleTopic::FirstMove,      RuleTopic::IceAndSnow,     RuleTopic::Ivy,
        RuleTopic::RocksAndHammer, RuleTopic::RiceAndRedSnow, RuleTopic::Swords};
    for (RuleTopic topic : topics) {
        mf::Node* cards = topicCards(topic);
        // At this scale the two cards of a pair are centred about 18 to either side of kIconX,
        // which keeps them clear of the text at kTextX.
        cards->setScale(0.42f);
        cards->setPosition(kIconX, y);
        addChild(cards);
        // This topic has two lines, set 11 above and 11 below the middle of its cards, so it still
        // fits one step.
        if (topic == RuleTopic::FirstMove) {
            addLine(this, topicText(topic), 18, mf::Vec2(kTextX, y + 11), 0);
            addLine(this, GameCfg::text("rule_draw", "No card fits? Tap the deck to draw."), 18,
                    mf::Vec2(kTextX, y - 11), 0);
        } else {
            addLine(this, topicText(topic), 18, mf::Vec2(kTextX, y), 0);
        }
        y -= 58;
    }
    // The loop has already gone a full step of 58 below the last topic; giving 20 back leaves a
    // gap of 38.
    y += 20;
    const struct {
        const char* key;
        const char* english;
    } keys[] = {
        {"rules_keys_move", "Arrows move the ring; Enter or Space plays or presses."},
        {"rules_keys_play", "D draws, Z undoes, Escape pauses or goes back."},
        {"rules_pad", "Controller: d-pad moves, A plays, B back, X draws, Y undoes."},
    };
    for (const auto& k : keys) {
        addLine(this, GameCfg::text(k.key, k.english), 17, mf::Vec2(kTextX - 100, y), 0);
        y -= 26;
    }
    mf::ui::Button* close = textButton(GameCfg::text("rules_close", "CLOSE"), "btn_close",
                                       [this] { closeParentLayer(this); });
    close->setPosition(mf::Vec2(size.width - 110, 36));
    addChild(close);
    return true;
}

// Returns nullptr, with nothing added to the scene, when no scene is running or a part could not
// be made. The scene holds the layer and the close button removes it, so a caller that keeps the
// pointer longer must retain it.
ModelLayer* HowToPlayNode::present() {
    mf::Scene* running = mf::Director::getInstance()->getRunningScene();
    HowToPlayNode* page = create();
    ModelLayer* layer = ModelLayer::create();
    if (running == nullptr || page == nullptr || layer == nullptr) {
        return nullptr;
    }
    const mf::Size d = GameCfg::getInstance()->getDesignSize();
    layer->addModelNode(page, mf::Vec2(d.width / 2, d.height / 2));
    running->addChild(layer, std::numeric_limits<int>::max() - 1);
    return layer;
}
