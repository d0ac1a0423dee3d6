#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "model/RuleTopics.h"

class ModelLayer;

// A small strip that tells one rule in one line, beside small pictures of the cards it is
// about. It takes no touches: the play screen shows it under its header, where no table card
// lies, and takes it away at the player's next move.
class RulePanel : public mf::Node {
public:
    static RulePanel* create(RuleTopic topic);
    using mf::Node::init;
    bool init(RuleTopic topic);
    RuleTopic getTopic() const { return _topic; }
    const char* typeName() const override { return "RulePanel"; }

    static constexpr float kHeight = 64;

private:
    RuleTopic _topic = RuleTopic::FirstMove;
};

// The strip of a rule panel: `text` on a dark band, after `cards` (nullptr: none), anchored in
// its middle.
mf::Node* ruleStrip(const std::string& text, mf::Node* cards);

// The "How to play" page opened from the settings panel: how stars are won, the first move,
// every obstacle and the swords with their cards, and the keys and controller buttons. Its
// "btn_close" closes it.
class HowToPlayNode : public mf::Node {
public:
    static HowToPlayNode* create();
    bool init() override;
    const char* typeName() const override { return "HowToPlayNode"; }

    // The page in a modal layer over the running scene, above everything on it.
    static ModelLayer* present();
};

// The cards that show `topic`, side by side and centred on (0, 0) of the returned node.
mf::Node* topicCards(RuleTopic topic);
