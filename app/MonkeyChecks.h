#pragma once

// Registers the game's invariants and touch targets with the engine's random player
// (`--monkey N`): the cards of the play screen, the counters, the dialogs and the store.
void registerMonkeyChecks();
