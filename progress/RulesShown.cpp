/*
 * Holds a set of topics as one number in the store and nothing in memory: a query tests a bit, and
 * marking reads the number again, adds a bit and writes the whole set back.
 */
#include "progress/RulesShown.h"

#include <charconv>
#include <optional>
#include <string>

#include "engine/base/Log.h"
#include "progress/UserData.h"

namespace {

constexpr const char* kKey = "rulesShown";

long long shownBits(UserData& store) {
    const std::optional<std::string> text = store.storage().get(kKey);
    if (!text) {
        return 0;
    }
    long long bits = 0;
    const char* end = text->data() + text->size();
    const auto [at, error] = std::from_chars(text->data(), end, bits);
    // The text must be a number to its end: "5" gives topics 0 and 2, "5x" gives none.
    if (error == std::errc() && at == end && bits >= 0) {
        return bits;
    }
    mf::log("UserData: \"%s\" holds \"%s\", not a set of topics; nothing counts as shown", kKey,
            text->substr(0, 40).c_str());
    return 0;
}

}  // namespace

bool isRuleShown(UserData& store, RuleTopic topic) {
    return (shownBits(store) >> int(topic) & 1) != 0;
}

void markRuleShown(UserData& store, RuleTopic topic) {
    const long long bits = shownBits(store) | (1LL << int(topic));
    store.storage().set(kKey, std::to_string(bits));
}
