/*
 * Sorts card props into the obstacle rules a player is told about, and gives each rule its text
 * key and English line. A list of cards passes through topicOfProp one by one into a set of
 * topics, and isFirstLevelWith does the same with the table cards of earlier level files to learn
 * whether a rule is new. Both text lookups search one table by topic.
 */
#include "model/RuleTopics.h"

#include "engine/base/Singleton.h"
#include "engine/platform/FileUtils.h"
#include "model/CardInfoManager.h"
#include "model/Level.h"

namespace {

struct TopicText {
    RuleTopic topic;
    const char* key;
    const char* english;
};

// The one line each topic says; the Chinese lines are in the text files under the same keys.
constexpr TopicText kTexts[] = {
    {RuleTopic::FirstMove, "rule_first_move", "Tap a card one above or below the pile's card."},
    {RuleTopic::IceAndSnow, "rule_ice", "Snow stays shut until every ice card is played."},
    {RuleTopic::Ivy, "rule_ivy", "An ivy card is played twice: first a copy, then the card."},
    {RuleTopic::RocksAndHammer, "rule_rocks", "Rocks stay shut until the hammer is uncovered."},
    {RuleTopic::RiceAndRedSnow, "rule_rice",
     "Red snow stays shut until every rice card is played."},
    {RuleTopic::Swords, "rule_swords", "Uncover a sword to keep it: it plays on any card."},
};

}  // namespace

const std::vector<RuleTopic>& obstacleTopics() {
    static const std::vector<RuleTopic> all = {RuleTopic::IceAndSnow, RuleTopic::Ivy,
                                               RuleTopic::RocksAndHammer,
                                               RuleTopic::RiceAndRedSnow};
    return all;
}

// Leaves `topic` untouched when the result is false, so a caller must not read it then.
bool topicOfProp(PropCardType prop, RuleTopic& topic) {
    switch (prop) {
        case PropIce:
        case PropSnow:
            topic = RuleTopic::IceAndSnow;
            return true;
        case PropIvy:
            topic = RuleTopic::Ivy;
            return true;
        case PropRocks:
        case PropHammer:
            topic = RuleTopic::RocksAndHammer;
            return true;
        case PropRice:
        case PropRedSnow:
            topic = RuleTopic::RiceAndRedSnow;
            return true;
        default:
            return false;
    }
}

std::set<RuleTopic> obstacleTopicsOf(const std::vector<CardInfo>& cards) {
    std::set<RuleTopic> topics;
    for (const CardInfo& c : cards) {
        RuleTopic t;
        if (topicOfProp(c.prop, t)) {
            topics.insert(t);
        }
    }
    return topics;
}

// Just the table cards count: an obstacle prop on an earlier level's deck card is not looked at.
// With levelIndex 0 no file is read and the result is true.
bool isFirstLevelWith(int levelIndex, RuleTopic topic) {
    const CCardInfoManager& pool = *mf::Singleton<CCardInfoManager>::getInstance();
    // Level indices are 0-based and file numbers 1-based: levelIndex 3 reads files 1, 2 and 3.
    for (int earlier = 0; earlier < levelIndex; ++earlier) {
        const std::string text =
            mf::FileUtils::getInstance()->getStringFromFile(CLevel::fileName(earlier + 1));
        if (text.empty()) {
            continue;
        }
        const CLevel level(earlier + 1, text, pool);
        if (obstacleTopicsOf(level.floatList).count(topic) != 0) {
            return false;
        }
    }
    return true;
}

std::string ruleTextKey(RuleTopic topic) {
    for (const TopicText& t : kTexts) {
        if (t.topic == topic) {
            return t.key;
        }
    }
    // A topic without a row in the table gives an empty key.
    return "";
}

std::string ruleTextEnglish(RuleTopic topic) {
    for (const TopicText& t : kTexts) {
        if (t.topic == topic) {
            return t.english;
        }
    }
    return "";
}
