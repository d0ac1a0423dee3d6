#pragma once

#include <string>

#include "engine/input/Touch.h"

namespace mf {

// Whether `name` is a game-controller button name ("a", "dpleft", "start", ...).
bool isControllerButtonName(const std::string& name);

// The key a controller button acts as, so that every screen that takes keys also takes a
// controller: the d-pad moves like the arrow keys, A plays or presses (Enter), B and Back are
// the back key, X draws (D) and Y undoes (Z). KeyCode::Unknown for a button without a role
// or an unknown name.
KeyCode keyForControllerButton(const std::string& name);

}  // namespace mf
