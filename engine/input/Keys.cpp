/*
 * Looks controller button names up in one fixed table, ignoring case. Both public functions use
 * the same search, so a name counts as a button exactly when the table has a row for it, whether
 * or not that row gives it a key.
 */
#include "engine/input/Keys.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace mf {

namespace {

std::string lower(const std::string& s) {
    std::string out = s;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Every button the controller API names, with the key it acts as.
constexpr std::pair<std::string_view, KeyCode> kButtons[] = {
    {"a", KeyCode::Enter},
    {"b", KeyCode::Back},
    {"x", KeyCode('D')},
    {"y", KeyCode('Z')},
    {"back", KeyCode::Back},
    {"guide", KeyCode::Unknown},
    {"start", KeyCode::Unknown},
    {"leftstick", KeyCode::Unknown},
    {"rightstick", KeyCode::Unknown},
    {"leftshoulder", KeyCode::Unknown},
    {"rightshoulder", KeyCode::Unknown},
    {"dpup", KeyCode::Up},
    {"dpdown", KeyCode::Down},
    {"dpleft", KeyCode::Left},
    {"dpright", KeyCode::Right},
    {"misc1", KeyCode::Unknown},
    {"paddle1", KeyCode::Unknown},
    {"paddle2", KeyCode::Unknown},
    {"paddle3", KeyCode::Unknown},
    {"paddle4", KeyCode::Unknown},
    {"touchpad", KeyCode::Unknown},
};

// Returns the row and not its key, so that a button without a role can be told from an unknown
// name. The pointer leads into the static table and stays valid.
template <size_t N>
const std::pair<std::string_view, KeyCode>* find(
    const std::pair<std::string_view, KeyCode> (&table)[N], const std::string& name) {
    const std::string key = lower(name);
    for (const auto& entry : table) {
        if (entry.first == key) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

// True for "guide" or "START" as well, although keyForControllerButton() answers Unknown for them.
bool isControllerButtonName(const std::string& name) {
    return find(kButtons, name) != nullptr;
}

KeyCode keyForControllerButton(const std::string& name) {
    const auto* entry = find(kButtons, name);
    return entry != nullptr ? entry->second : KeyCode::Unknown;
}

}  // namespace mf
