#pragma once

#include <iterator>

namespace mf::test {

// The game's sound effects, by base name ("sound/" + name + ".mp3"), in the order they are
// preloaded.
inline constexpr const char* kEffectSounds[] = {
    "batfly",
    "bomb",
    "btn_click",
    "card-fly-0",
    "card-fly-1",
    "card-to-holder",
    "cards-move",
    "cash",
    "coin-1",
    "coin-2",
    "combo-start",
    "deck-card",
    "end-level-normal",
    "end-level-perfect",
    "game-over",
    "grass",
    "ice-clear",
    "play",
    "puready",
    "rocks-uncovered",
    "s1",
    "s2",
    "s3",
    "s4",
    "s5",
    "snow",
    "spec-card-find",
    "spec-card-use",
    "stone",
    "sword_found",
    "use-wildcard",
    "water",
};

}  // namespace mf::test
