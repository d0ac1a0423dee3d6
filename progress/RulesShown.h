#pragma once

#include "model/RuleTopics.h"

class UserData;

// Which rule topics the player has been shown, kept in the store under "rulesShown" as a
// decimal integer whose bit n is topic n (`RuleTopic`). A missing key is nothing shown; a text
// that is no number is logged and counts as nothing shown; bits of topics this version does not
// know are kept when a topic is added.
bool isRuleShown(UserData& store, RuleTopic topic);
// Marks the topic shown and writes the set at once.
void markRuleShown(UserData& store, RuleTopic topic);
