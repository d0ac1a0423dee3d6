// A BMFont file: parsed, and every glyph and kerning pair of a text looked up.
#include "engine/render/BMFont.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto font = mf::BMFont::parse(mf::fuzz::text(data, size), error);
    if (font) {
        uint32_t previous = 0;
        for (uint32_t c : {48u, 49u, 120u, 0u, 0xffffffffu, 57u}) {
            font->glyph(c);
            font->kerning(previous, c);
            previous = c;
        }
    }
    return 0;
}
