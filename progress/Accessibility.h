#pragma once

#include <string>

namespace mf {
class LocalStorage;
}

// The player's choices for seeing and handling the game: how cards and obstacles are drawn,
// which hand the deck sits under, how fast and how much things move, and whether playable cards
// light up under the mouse. None of them changes a rule or a score.
struct Accessibility {
    bool fourColour = false;     // spades black, hearts red, diamonds blue, clubs green
    bool largeIndex = false;     // corner rank and suit half as large again
    bool shapes = false;         // a corner glyph on each obstacle, distinct per kind
    bool leftHanded = false;     // deck, waste pile and sword row on the other side
    float animSpeed = 1;         // 0.5, 1 or 2: the pace of every action and effect
    bool reducedMotion = false;  // no lightning, no bats crossing, fades instead of flights
    bool showPlayable = false;   // a highlight on a playable card under the mouse

    bool operator==(const Accessibility&) const = default;

    // The speeds a player can choose, slowest first.
    static constexpr float kSpeeds[] = {0.5f, 1.0f, 2.0f};

    // The on/off choices by their store keys, for the store and the settings page alike.
    struct Flag {
        const char* key;
        bool Accessibility::*member;
    };
    static constexpr Flag kFlags[] = {
        {"fourColour", &Accessibility::fourColour},
        {"largeIndex", &Accessibility::largeIndex},
        {"shapes", &Accessibility::shapes},
        {"leftHanded", &Accessibility::leftHanded},
        {"reducedMotion", &Accessibility::reducedMotion},
        {"showPlayable", &Accessibility::showPlayable},
    };
    static constexpr const char* kSpeedKey = "animSpeed";

    // Reads every choice from the store. A missing key gives the default; a stored text that is
    // not one of the choice's values is logged and gives the default too.
    static Accessibility load(mf::LocalStorage& storage);
    // Writes every choice that differs from `before`.
    void store(mf::LocalStorage& storage, const Accessibility& before) const;
    // The stored text of a speed ("0.5", "1", "2").
    static std::string speedText(float speed);
};
