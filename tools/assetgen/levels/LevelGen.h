#pragma once

#include <cstdint>
#include <string>

#include "tools/assetgen/levels/LevelModel.h"

// The level generator: builds level number 1 to 900 from a seed made of its number, so every run
// gives the same levels. Each level is a layout of one family (peaks, pyramid, wall, arcs, fans,
// columns, diamond or a mix of small shapes), fitted into the play area of every design size,
// with the obstacles of its place in the game and a deck.
namespace assetgen::levels {

// The obstacles a level may carry.
enum class Obstacle { Ice, Ivy, Rocks, Rice };

// The first level that carries each obstacle; every obstacle comes alone on its first levels.
int introLevel(Obstacle o);

// How hard level `number` is meant to be, 0 (the first level) to 1: it rises with the number and
// within each page of ten levels.
double difficulty(int number);

// Builds level `number` (1 to 900); `family`, when given, receives the name of its layout family.
Level makeLevel(int number, std::string* family = nullptr);

// Builds a level of the size, obstacles and deck of level `number` from `seed` in place of the
// number's own seed: the same rules, another layout (the daily deal's). As with `makeLevel`, a
// level that no family could make is returned as it stands; `checkLevel` tells.
Level makeLevelFromSeed(int number, uint64_t seed, std::string* family = nullptr);

}  // namespace assetgen::levels
