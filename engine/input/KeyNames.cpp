/*
 * Maps single characters and key names to KeyCode values without regard to case, giving Unknown
 * for whatever it does not recognise.
 */
#include <cctype>
#include <string>
#include <string_view>

#include "engine/input/Touch.h"

namespace mf {

KeyCode letterKey(char c) {
    // The cast matters: a negative char passed to toupper() is undefined behaviour.
    const int upper = std::toupper(static_cast<unsigned char>(c));
    // The key's value is the capital's character code, so 'h' and 'H' both give KeyCode(72).
    return upper >= 'A' && upper <= 'Z' ? KeyCode(upper) : KeyCode::Unknown;
}

KeyCode keyFromName(std::string_view name) {
    std::string lower;
    for (char c : name) {
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    }
    // One-character names are digits or letters and never reach the table; "7" gives KeyCode('7').
    if (lower.size() == 1) {
        const char c = lower[0];
        if (c >= '0' && c <= '9') {
            return KeyCode(c);
        }
        return letterKey(c);
    }
    const struct {
        const char* name;
        KeyCode key;
    } named[] = {
        {"back", KeyCode::Back},    {"escape", KeyCode::Back},  {"backspace", KeyCode::Back},
        {"ac back", KeyCode::Back}, {"return", KeyCode::Enter}, {"enter", KeyCode::Enter},
        {"space", KeyCode::Space},  {"tab", KeyCode::Tab},      {"left", KeyCode::Left},
        {"right", KeyCode::Right},  {"up", KeyCode::Up},        {"down", KeyCode::Down},
        {"f12", KeyCode::F12},
    };
    for (const auto& n : named) {
        if (lower == n.name) {
            return n.key;
        }
    }
    return KeyCode::Unknown;
}

}  // namespace mf
