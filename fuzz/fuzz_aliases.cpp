// "fonts/aliases.json": read on a fresh rasterizer's first font look-up.
#include "engine/backend/sdl/SdlText.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mf::fuzz::setUp();
    mf::fuzz::writeAsset("fonts/aliases.json", data, size);
    mf::SdlTextRasterizer text;
    text.resolveFont("Title");
    text.resolveFont("fonts/Missing.ttf");
    return 0;
}
