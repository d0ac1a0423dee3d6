// A text file of the game: loaded and every text looked up.
#include "engine/i18n/Localization.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mf::Localization texts;
    texts.loadFromText(mf::fuzz::text(data, size), "fuzz.json");
    texts.getString("ok");
    texts.getString("");
    return 0;
}
