#pragma once

#include <set>
#include <string>
#include <vector>

#include "model/CardInfo.h"

// The rules the game explains to a new player, each once: the guided first move, one panel per
// kind of obstacle (on the first level that has it) and one for swords (on the first level that
// plants one). The numbers are the bits of the stored "rulesShown" set: never renumber them.
enum class RuleTopic : int {
    FirstMove = 0,
    IceAndSnow = 1,
    Ivy = 2,
    RocksAndHammer = 3,
    RiceAndRedSnow = 4,
    Swords = 5,
};

// The obstacle topics in the order their panels are shown.
const std::vector<RuleTopic>& obstacleTopics();

// The obstacle topic a card's prop belongs to; false for a card with no obstacle (an ivy copy
// included: it only appears after an ivy card was played).
bool topicOfProp(PropCardType prop, RuleTopic& topic);

// The obstacle topics among `cards`.
std::set<RuleTopic> obstacleTopicsOf(const std::vector<CardInfo>& cards);

// Whether `levelIndex` is the first level (0-based) whose file holds an obstacle of `topic`:
// the earlier level files are read now, from the first, and the search stops at the first one
// that holds it. A missing or broken earlier file holds nothing.
bool isFirstLevelWith(int levelIndex, RuleTopic topic);

// The key of a topic's one-line text in the text files ("rule_ice").
std::string ruleTextKey(RuleTopic topic);
// The English text of a topic, used when the text files have none.
std::string ruleTextEnglish(RuleTopic topic);
