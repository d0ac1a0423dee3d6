#pragma once

#include <string>
#include <vector>

#include "solver/Deal.h"

namespace solver {

// A script for `moonfold --headless --level N --clock T --script FILE` on a 16:9 frame (the
// default 1136 x 640, whose design size it taps in) that plays `moves` (table card ids, 0 for a
// draw) through the play screen: a tap on the card or on the deck, then a wait long enough for
// every flight, turn and find to end. With `statePath`, the script ends by writing the state dump
// there.
std::string scriptFor(const Deal& deal, const std::vector<int>& moves, int levelIndex,
                      const std::string& statePath = "");

}  // namespace solver
