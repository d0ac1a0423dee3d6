#pragma once

namespace mf {

// Hooks of the parts of the SDL back-end that live in their own files. The runtime calls each
// once SDL, SDL_image and SDL_ttf are up, before the game launches.

// Installs the SDL_ttf text rasterizer used by the labels (defined in SdlText.cpp).
void installSdlTextRasterizer();

// Installs the SDL_mixer audio engine (defined in SdlAudio.cpp).
void installSdlAudio();

}  // namespace mf
