// "map/map.json": the map's button positions and the design sizes.
#include "fuzz/FuzzSupport.h"
#include "model/GameCfg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mf::fuzz::setUp();
    mf::fuzz::writeAsset("map/map.json", data, size);
    GameCfg cfg;
    for (int kind = 0; kind < 12; ++kind) {
        cfg.getMapNodePos(kind);
    }
    return 0;
}
