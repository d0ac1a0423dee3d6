#pragma once

// The instruments that both the music and the effects play: each renders one note into a mono
// buffer that includes its ringing tail, at unit loudness, for the caller to place and scale.

#include "tools/assetgen/sounds/Dsp.h"

namespace assetgen::sound {

enum class Lead { MusicBox, Bell, Celesta, Pluck, Marimba, Kalimba, Flute, Glass };
enum class Pad { Warm, Choir, Strings, Glass };
enum class Bass { Sine, Pluck, Round };

// A melodic note of `hold` seconds (plucked and struck leads ring on by their own decay).
// `ring` below 1 cuts the ringing tail short (with a fade) for quick accompaniment notes.
Mono playLead(Lead kind, double hz, double hold, Rng& rng, double ring = 1.0);
// One tone of a held chord; a chord is several calls with different pitches.
Mono playPad(Pad kind, double hz, double hold, Rng& rng);
Mono playBass(Bass kind, double hz, double hold, Rng& rng);

// Struck and plucked building blocks.
// An FM bell: carrier `hz`, modulator at `ratio` times it, index fading with the tone.
Mono fmBell(double hz, double ratio, double index, double decay, double seconds);
// A Karplus-Strong string: `brightness` in [0, 1], `ringSeconds` until it falls by 60 dB.
Mono pluckString(double hz, double seconds, double ringSeconds, double brightness, Rng& rng);
// White noise through a band-pass sweeping from `fromHz` to `toHz` (exponentially), shaped by
// an attack and a release that together fill `seconds`.
Mono sweptNoise(double seconds, double fromHz, double toHz, double q, double attack, Rng& rng);

// Light percussion.
Mono kick(double depth);
Mono shaker(Rng& rng);
Mono rim(Rng& rng);
Mono brush(Rng& rng);
Mono tom(double hz);
Mono fingerCymbal(double hz);

}  // namespace assetgen::sound
