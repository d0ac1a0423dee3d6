#pragma once

// The host class whose static methods the game calls (the rating page).
inline constexpr const char* kHostActivityClass = "org/moonfold/AppActivity";

// Registers the desktop's own versions of the host methods: `RateMe` logs that
// the player chose to rate. Called once at start-up.
void registerDesktopHostMethods();
