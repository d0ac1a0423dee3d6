/*
 * Checks that the rules already shown are kept under "rulesShown" as a decimal number with one bit
 * per topic. Each case puts a text in the store, asks isRuleShown about six topics, then marks the
 * swords and compares the new text. Swords is the bit 32, so "5" (1 + 4, FirstMove and Ivy)
 * becomes "37". A text that is not wholly a non-negative number counts as nothing shown and is
 * replaced.
 */
#include "progress/RulesShown.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "progress/UserData.h"
#include "tests/support/StoreFileFixture.h"

namespace {

using RulesShownTest = mf::test::StoreFileFixture;

// What a stored "rulesShown" text counts as shown, and what marking the swords then stores.
TEST_F(RulesShownTest, TheStoredSetIsReadAndMarkedAsABitSet) {
    const struct {
        const char* stored;  // nullptr: no key
        std::vector<RuleTopic> shown;
        const char* afterSwords;
        bool logged;
    } cases[] = {
        {nullptr, {}, "32", false},
        {"0", {}, "32", false},
        {"5", {RuleTopic::FirstMove, RuleTopic::Ivy}, "37", false},
        // Topics of a later version are kept.
        {"64", {}, "96", false},
        {"not a number", {}, "32", true},
        {"-3", {}, "32", true},
        {"7x", {}, "32", true},
        {"", {}, "32", true},
    };
    const RuleTopic all[] = {
        RuleTopic::FirstMove,      RuleTopic::IceAndSnow,     RuleTopic::Ivy,
        RuleTopic::RocksAndHammer, RuleTopic::RiceAndRedSnow, RuleTopic::Swords};
    for (const auto& c : cases) {
        const std::string label = c.stored != nullptr ? c.stored : "(none)";
        UserData store(file);
        if (c.stored != nullptr) {
            store.storage().set("rulesShown", c.stored);
        } else {
            // The file is shared by all cases, so the text left by the previous one has to go.
            store.storage().remove("rulesShown");
        }
        // Opening the store may log lines of its own; those must not count as complaints about the
        // text.
        lines.clear();
        for (RuleTopic t : all) {
            const bool expected = std::find(c.shown.begin(), c.shown.end(), t) != c.shown.end();
            EXPECT_EQ(isRuleShown(store, t), expected) << label << " topic " << int(t);
        }
        EXPECT_EQ(!lines.empty(), c.logged) << label;
        markRuleShown(store, RuleTopic::Swords);
        EXPECT_EQ(store.storage().get("rulesShown").value_or(""), c.afterSwords) << label;
        EXPECT_TRUE(isRuleShown(store, RuleTopic::Swords)) << label;
    }
}

}  // namespace
