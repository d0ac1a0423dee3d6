// The script language.
#include <vector>

#include "engine/script/Script.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<mf::ScriptCommand> commands;
    std::string error;
    // The result and the error text are dropped: a script that fails to parse is an ordinary
    // outcome.
    mf::parseScript(mf::fuzz::text(data, size), commands, error);
    return 0;
}
