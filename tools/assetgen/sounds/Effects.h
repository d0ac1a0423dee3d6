#pragma once

// The one-shot sound effects, each a short mono clip that starts and ends in silence.

#include <string>
#include <vector>

#include "tools/assetgen/sounds/Dsp.h"

namespace assetgen::sound {

struct Effect {
    std::string file;  // path below the pack's root, for example "sound/btn_click.mp3"
    Mono (*render)();
};

// Every effect the game plays or preloads.
const std::vector<Effect>& effects();

}  // namespace assetgen::sound
